# SPDX-License-Identifier: MIT
# The Windows installer (cpack -G NSIS, with makensis from Debian's nsis): installs the flat
# folder to Program Files, adds a Start-menu entry for the window and an uninstaller, and shows
# the licence first. It is a 64-bit program, as the programs it installs are: Debian's nsis
# ships the amd64-unicode stubs and plugins, and a 64-bit Windows (or Wine) needs nothing more
# to run it, where CPack's default 32-bit installer needs the 32-bit subsystem.
find_program(TWINNOW_MAKENSIS makensis)
if(NOT TWINNOW_MAKENSIS)
  message(STATUS "No makensis: the Windows installer is left out (cpack -G ZIP only)")
  return()
endif()
list(APPEND CPACK_GENERATOR NSIS)

set(CPACK_PACKAGE_INSTALL_DIRECTORY Twinnow)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Twinnow)
set(CPACK_NSIS_PACKAGE_NAME Twinnow)
set(CPACK_NSIS_DISPLAY_NAME "Twinnow ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_URL_INFO_ABOUT ${TWINNOW_MAKER_URL})
set(CPACK_NSIS_CONTACT ${TWINNOW_BUG_ADDRESS})
set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_SOURCE_DIR}/icons/org.twinnow.Twinnow.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_SOURCE_DIR}/icons/org.twinnow.Twinnow.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME twinnow.exe)
# The programs sit in the installation folder itself, beside aamd532.dll.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
if(TARGET twinnow)
  set(CPACK_PACKAGE_EXECUTABLES twinnow Twinnow)
endif()
# The scanner is for a console where the user names it; the installer leaves PATH alone.
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
