# SPDX-License-Identifier: MIT
# The hardening flags dpkg-buildflags gives with hardening=+all (stack protector, format checks,
# fortified functions, read-only relocations bound at start-up), on by default in the
# optimising build types: _FORTIFY_SOURCE needs optimisation, and a debug build wants none of
# it. The sanitizers bring checks of their own and clash with the fortified functions.
option(TWINNOW_HARDENING "Build with the distribution's hardening flags (optimised builds)" ON)

if(NOT TWINNOW_HARDENING OR WIN32 OR TWINNOW_SANITIZE OR TWINNOW_FUZZ)
  return()
endif()

set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options(
  "$<${optimised}:-fstack-protector-strong;-Wformat;-Werror=format-security>"
  # Builds elsewhere may predefine it at another level.
  "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options("$<${optimised}:LINKER:-z,relro;LINKER:-z,now>")
# Paths in debug information and assertions relative to the source tree, so that a build does
# not depend on the folder it was made in.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
unset(optimised)
