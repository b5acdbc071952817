# Libraries from Debian, found with pkg-config (libsquish by path: its .pc is broken).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
find_path(SQUISH_INCLUDE_DIR squish.h REQUIRED)
find_library(SQUISH_LIBRARY squish REQUIRED)
add_library(Squish::squish UNKNOWN IMPORTED)
set_target_properties(Squish::squish PROPERTIES IMPORTED_LOCATION ${SQUISH_LIBRARY}
	INTERFACE_INCLUDE_DIRECTORIES ${SQUISH_INCLUDE_DIR})
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The desktop portal's folder chooser is asked over the session bus.
pkg_check_modules(DBUS REQUIRED IMPORTED_TARGET dbus-1)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
