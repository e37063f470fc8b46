# Checks that every source folder includes only its own layer and the layers below it:
#   util <- files <- search <- model <- {ui <- ui/qt, ui/win32; cli}, and md5 on its own;
# the two platform backends (files/posix, files/win32) and the two toolkits (ui/qt, ui/win32)
# never include each other. Only ui/qt includes Qt; only files/win32 and ui/win32 include the
# Win32 headers, besides the MD5 module, which is a library of its own on the system's hashing.
# No two source files of src/, tests/, fuzz/ and bench/ share a name, so that a name in a build
# log, a debugger or a coverage report is never ambiguous.
# Run as: cmake -DROOT=<repo> -P check_layering.cmake; names every wrong include and name.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "check_layering.cmake: ROOT not set")
endif()
set(SOURCE_DIR ${ROOT}/src)

set(below_files util files)
set(below_search ${below_files} search)
set(below_model ${below_search} model)
set(allowed_util util)
set(allowed_files ${below_files})
set(allowed_files/posix ${below_files} files/posix)
set(allowed_files/win32 ${below_files} files/win32)
set(allowed_search ${below_search})
set(allowed_model ${below_model})
set(allowed_ui ${below_model} ui)
set(allowed_ui/qt ${below_model} ui ui/qt)
set(allowed_ui/win32 ${below_model} ui ui/win32)
set(allowed_cli ${below_model} cli)
set(allowed_md5 md5)

set(win32_headers windows.h commctrl.h commdlg.h shellapi.h shlobj.h shobjidl.h ole2.h winioctl.h
  aclapi.h bcrypt.h)
set(win32_folders files/win32 ui/win32 md5)

# The layer of a folder below src/ ("ui/qt/x" -> "ui/qt", "search/x" -> "search").
function(layer_of path out)
  if(path MATCHES "^(files/posix|files/win32|ui/qt|ui/win32)(/|$)")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp
  ${SOURCE_DIR}/*.inc ${SOURCE_DIR}/*.in)
foreach(source IN LISTS sources)
  get_filename_component(folder ${source} DIRECTORY)
  layer_of("${folder}" layer)
  if(NOT DEFINED allowed_${layer})
    list(APPEND faults "src/${source}: in a folder of no known layer (${folder})")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    if(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(named ${CMAKE_MATCH_1})
      # A name without a folder is the including file's own folder.
      if(NOT named MATCHES "/")
        continue()
      endif()
      layer_of("${named}" target)
      if(NOT target IN_LIST allowed_${layer})
        string(JOIN ", " may ${allowed_${layer}})
        list(APPEND faults
          "src/${source}: includes \"${named}\" (${layer} may include only ${may})")
      endif()
    elseif(line MATCHES "include[ \t]*<([^>]+)>")
      set(named ${CMAKE_MATCH_1})
      string(TOLOWER "${named}" lower)
      if(named MATCHES "^Q[A-Za-z]*$|^Qt[A-Za-z]*/" AND NOT layer STREQUAL "ui/qt")
        list(APPEND faults "src/${source}: includes <${named}> (only ui/qt includes Qt)")
      elseif(lower IN_LIST win32_headers AND NOT layer IN_LIST win32_folders)
        list(APPEND faults
          "src/${source}: includes <${named}> (only files/win32 and ui/win32 include Win32)")
      endif()
    endif()
  endforeach()
endforeach()

foreach(tree src tests fuzz bench)
  file(GLOB_RECURSE tree_sources RELATIVE ${ROOT} ${ROOT}/${tree}/*.h ${ROOT}/${tree}/*.cpp
    ${ROOT}/${tree}/*.c ${ROOT}/${tree}/*.inc)
  foreach(source IN LISTS tree_sources)
    get_filename_component(name ${source} NAME)
    string(MAKE_C_IDENTIFIER "${name}" key)
    if(DEFINED first_${key})
      list(APPEND faults "${source}: same name as ${first_${key}}")
    else()
      set(first_${key} ${source})
    endif()
  endforeach()
endforeach()

if(faults)
  string(JOIN "\n  " text ${faults})
  message(FATAL_ERROR "Layering or names broken:\n  ${text}")
endif()
list(LENGTH sources checked)
message(STATUS "Layering kept in ${checked} files")
