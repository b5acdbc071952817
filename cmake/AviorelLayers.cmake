# One static library per layer. Each links the layers it uses and nothing
# above it, so a call upwards fails to link; tools/check_layers.py fails the
# build's tests on an include upwards. From the bottom:
#
#   aviorel_platform  platform/linux               system services (no SDL)
#   aviorel_core      core/types memory thread utils files
#   aviorel_sockets   core/sockets                 the HTTP client
#   aviorel_services  core/installer               installer services
#   aviorel_engine    app/Installer-f/ins_*        the install engine
#   aviorel_textedit  core/ui/edit                 text editing (standard library only)
#   aviorel_window    platform/linux/window        the SDL2 window layer
#   aviorel_graphics  core/OGL core/TEX            GL layer, fonts, textures
#   aviorel_gui       core/GUI                     the retained toolkit
#   aviorel_shell     core/ui                      the application shell and widgets
#   aviorel_wizard    app/Installer-f, other files the wizard; main.cpp is the program
#
# Which layer may use which (tools/check_layers.py holds the same table):
#   core -> platform; sockets -> core; services -> sockets; engine -> services;
#   window -> core; graphics -> window; gui -> graphics, textedit;
#   shell -> gui, sockets, textedit; wizard -> shell, engine.
#
# The shell's services that the core calls (the alert, finish-up,
# THREAD_create, the command registry) are entries in core/utils/UTL_shell.h
# that the shell points at itself at start-up; the toolkit's host record
# (core/GUI/GUI_host.h) and the texture manager's start-up panel hook are
# filled by the shell then too.
set(AVIOREL_LAYERS "" CACHE INTERNAL "")

# aviorel_layer(<name> [FILES <globs>] [EXCLUDE <regex>] [DEPS <libs>] [PRIVATE <libs>])
#
# Adds the .c and .cpp files of the calling folder (not its subfolders) to the
# static library <name>; the first call with files makes the library, so a
# layer that spans folders calls this from each. FILES narrows the files to
# those matching the globs; EXCLUDE drops those whose path matches the regex.
# DEPS: what the layer's headers need as well as its sources (other layers,
# mostly); PRIVATE: what only its sources use. main.cpp never belongs to a
# layer: it is a program.
function(aviorel_layer name)
  cmake_parse_arguments(L "" "EXCLUDE" "FILES;DEPS;PRIVATE" ${ARGN})
  if(L_FILES)
    list(TRANSFORM L_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    file(GLOB _srcs CONFIGURE_DEPENDS ${L_FILES})
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  if(L_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  if(NOT TARGET ${name})
    if(NOT _srcs)
      return() # a layer with no code yet
    endif()
    add_library(${name} STATIC)
    target_link_libraries(${name} PUBLIC aviorel_flags Threads::Threads)
    set(AVIOREL_LAYERS ${AVIOREL_LAYERS} ${name} CACHE INTERNAL "")
  endif()
  target_sources(${name} PRIVATE ${_srcs})
  target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE})
endfunction()
