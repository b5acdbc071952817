# The bundle's resources. The program is one executable at the top of the build
# tree beside its Resources/ folder, where "RESOURCE:" paths resolve (the folder
# of /proc/self/exe + "Resources/", UTL_resource_folder). The repository's
# resources/ folder is copied there file by file, so an edited shader or image
# reaches the build on the next build. Tests, whose executables live deeper,
# find the same folder at ${PROJECT_BINARY_DIR}/Resources/
# (test_support::resource_folder()).
set(AVIOREL_RESOURCE_DIR ${PROJECT_BINARY_DIR}/Resources)

add_custom_target(aviorel_resources ALL)

# Copies one file into Resources/ under `name`.
function(aviorel_resource_file src name)
  string(MAKE_C_IDENTIFIER "aviorel_resource_${name}" _target)
  add_custom_command(OUTPUT ${AVIOREL_RESOURCE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${AVIOREL_RESOURCE_DIR}/${name}
    DEPENDS ${src} VERBATIM)
  add_custom_target(${_target} DEPENDS ${AVIOREL_RESOURCE_DIR}/${name})
  add_dependencies(aviorel_resources ${_target})
endfunction()

file(GLOB_RECURSE _aviorel_resources CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/resources
  ${PROJECT_SOURCE_DIR}/resources/*)
foreach(_f IN LISTS _aviorel_resources)
  aviorel_resource_file(${PROJECT_SOURCE_DIR}/resources/${_f} ${_f})
endforeach()
