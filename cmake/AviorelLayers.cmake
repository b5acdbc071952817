# One static library per source folder ("layer"). The layers call each other in
# both directions (the core calls the shell's alert, the shell calls the core),
# so executables link every layer inside one rescanned link group.
set(AVIOREL_LAYERS "" CACHE INTERNAL "")

function(aviorel_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT _srcs)
    return() # a layer with no code yet
  endif()
  add_library(${name} STATIC ${_srcs})
  # Executables link every layer in one group (below), so a layer links only
  # the outside libraries it names; naming another layer here would make the
  # group depend on itself.
  list(FILTER L_DEPS EXCLUDE REGEX "^aviorel_")
  target_link_libraries(${name} PUBLIC aviorel_flags Threads::Threads ${L_DEPS})
  set(AVIOREL_LAYERS ${AVIOREL_LAYERS} ${name} CACHE INTERNAL "")
endfunction()

# Adds the sources of the calling folder to a layer made in another folder (a
# layer that spans two folders, such as aviorel_graphics).
function(aviorel_layer_sources name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  target_sources(${name} PRIVATE ${_srcs})
endfunction()

# Link every layer into `target` (call after all layers are defined).
function(aviorel_link_all target)
  string(REPLACE ";" "," _group "${AVIOREL_LAYERS}")
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${_group}>" aviorel_flags)
endfunction()
