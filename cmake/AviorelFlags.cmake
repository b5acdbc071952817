# Warnings and sanitizers for the project's own targets.
add_library(aviorel_flags INTERFACE)
target_compile_options(aviorel_flags INTERFACE -Wall -Wextra)
target_include_directories(aviorel_flags INTERFACE ${PROJECT_SOURCE_DIR}/source_code)
target_compile_definitions(aviorel_flags INTERFACE _FILE_OFFSET_BITS=64)
# Source locations in logs and alerts read from the top of the repository
# ("source_code/..."), never as the build machine's own paths.
target_compile_options(aviorel_flags INTERFACE -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

if(AVIOREL_SANITIZE STREQUAL "address")
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(AVIOREL_SANITIZE STREQUAL "thread")
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT AVIOREL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "AVIOREL_SANITIZE must be '', 'address' or 'thread'")
endif()
if(_san)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
