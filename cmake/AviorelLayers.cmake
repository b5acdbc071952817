# One static library per layer. Each links the layers it uses and nothing
# above it. The aviorel_layer() lines of the CMakeLists.txt files under
# source_code/ are the one table of layers: which folder's files each layer
# holds and which layers it uses (its DEPS and PRIVATE). tools/check_layers.py
# reads those lines: the tests fail on an include of a layer the includer does
# not declare it uses, and on a README table that says otherwise;
# `tools/check_layers.py --table` prints the table, bottom first.
#
# The shell's services that the core calls (the alert, finish-up,
# THREAD_create, the command registry) are entries in core/utils/UTL_shell.h
# that the shell points at itself at start-up; the toolkit's host record
# (core/GUI/GUI_host.h) and the texture manager's start-up panel hook are
# filled by the shell then too.
set(AVIOREL_LAYERS "" CACHE INTERNAL "")

# aviorel_layer(<name> [FILES <globs>] [HEADERS <globs>] [EXCLUDE <regex>] [DEPS <libs>] [PRIVATE <libs>])
#
# Adds the .c and .cpp files of the calling folder (not its subfolders) to the
# static library <name>; the first call with files makes the library, so a
# layer that spans folders calls this from each. FILES narrows the files to
# those matching the globs. Its headers are the folder's .h and .hpp files, or
# those matching HEADERS (globs from the calling folder, which may reach a
# header-only folder such as ../window/*.h); they are listed among its sources
# for editors and compile nothing. EXCLUDE drops the files and headers whose
# path matches the regex.
# DEPS: what the layer's headers need as well as its sources (other layers,
# mostly); PRIVATE: what only its sources use. main.cpp never belongs to a
# layer: it is a program.
function(aviorel_layer name)
  cmake_parse_arguments(L "" "EXCLUDE" "FILES;HEADERS;DEPS;PRIVATE" ${ARGN})
  if(L_FILES)
    list(TRANSFORM L_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    file(GLOB _srcs CONFIGURE_DEPENDS ${L_FILES})
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(NOT L_HEADERS)
    set(L_HEADERS *.h *.hpp)
  endif()
  list(TRANSFORM L_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  file(GLOB _hdrs CONFIGURE_DEPENDS ${L_HEADERS})
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  if(L_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "${L_EXCLUDE}")
    list(FILTER _hdrs EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  if(NOT TARGET ${name})
    if(NOT _srcs)
      return() # a layer with no code yet
    endif()
    add_library(${name} STATIC)
    target_link_libraries(${name} PUBLIC aviorel_flags Threads::Threads)
    set(AVIOREL_LAYERS ${AVIOREL_LAYERS} ${name} CACHE INTERNAL "")
  endif()
  target_sources(${name} PRIVATE ${_srcs} ${_hdrs})
  target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE})
endfunction()
