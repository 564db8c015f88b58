# The user interface's layers. Each folder of ui/ is a library; from the top:
#   app > session > frame > views > document > controls > common, and session/codec
# (the session's blob, plain C++ built without Qt) at the bottom, as it uses no other folder.
#
# What a folder may include is what its library links, directly or through the libraries it links:
# the rules are read from the libraries themselves, so the check and the build cannot drift apart.
# The ranks above only say which way a link may point: a library that links a folder ranked above
# its own fails the check too. A folder whose library reaches no Qt library may include no Qt header.
# Inside views/, a view folder uses only its own headers and the views' base (ui/views/*.h); the
# hardware view may use the PGN lists. A file in a folder not in the table below fails the check: a
# new folder takes its place there, with its library.
#
# Every file that can be compiled or included is read: sources, headers and the tables the folders
# include (the .def files). An include is judged where the compiler would find it: a quoted name is
# first looked for beside the including file ("../../frame/x.h"), then, like <...>, from the
# repository root ("ui/frame/x.h").
# Anything that resolves outside ui/ (link/, protocol/, platform/, the comms headers, Qt, the standard
# library) is not a folder of the user interface and is judged only by the Qt rule.
#
# Two uses:
#   include(CheckUiLayers.cmake) after the user interface's libraries are made, then
#     keelsight_ui_links(<out>) gives what each folder's library links, for LINKS below;
#   cmake -DROOT=<path of ui/> -DLINKS=<from keelsight_ui_links> -P CheckUiLayers.cmake
#     fails when a file under ROOT breaks the layers. LINKS holds words "<folder>><folder>" and
#     "<folder>>Qt", separated by spaces.
cmake_policy(VERSION 3.22)

# The folders from the top, each with its library.
macro(_keelsight_ui_folder_table)
  set(_keelsight_ui_folders
    app           keelsight_ui_app
    session       keelsight_ui_session
    frame         keelsight_ui_frame
    views         keelsight_ui_views
    document      keelsight_ui_document
    controls      keelsight_ui_controls
    common        keelsight_ui_common
    session/codec keelsight_session_codec)
endmacro()

if(NOT CMAKE_SCRIPT_MODE_FILE)

  # Every target whose headers and usage a library's own sources see: what it links, then what
  # those pass on to their users. Imported targets (Qt, Boost) end the walk.
  function(_keelsight_ui_reach library out)
    get_target_property(_pending ${library} LINK_LIBRARIES)
    set(_seen "")
    while(_pending)
      list(POP_FRONT _pending _name)
      if(_name MATCHES "^\\$<" OR _name IN_LIST _seen)
        continue()
      endif()
      list(APPEND _seen "${_name}")
      if(TARGET "${_name}")
        get_target_property(_imported "${_name}" IMPORTED)
        if(NOT _imported)
          get_target_property(_more "${_name}" INTERFACE_LINK_LIBRARIES)
          if(_more)
            list(APPEND _pending ${_more})
          endif()
        endif()
      endif()
    endwhile()
    set(${out} "${_seen}" PARENT_SCOPE)
  endfunction()

  function(keelsight_ui_links out)
    _keelsight_ui_folder_table()
    set(_words "")
    set(_table ${_keelsight_ui_folders})
    while(_table)
      list(POP_FRONT _table _folder _library)
      if(NOT TARGET ${_library})
        message(FATAL_ERROR "CheckUiLayers: no library ${_library} for ui/${_folder}")
      endif()
      _keelsight_ui_reach(${_library} _reached)
      set(_others ${_keelsight_ui_folders})
      while(_others)
        list(POP_FRONT _others _other _other_library)
        if(NOT _other STREQUAL _folder AND _other_library IN_LIST _reached)
          list(APPEND _words "${_folder}>${_other}")
        endif()
      endwhile()
      list(FILTER _reached INCLUDE REGEX "^Qt[0-9]*::")
      if(_reached)
        list(APPEND _words "${_folder}>Qt")
      endif()
    endwhile()
    list(JOIN _words " " _text)
    set(${out} "${_text}" PARENT_SCOPE)
  endfunction()
  return()
endif()

_keelsight_ui_folder_table()
if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "CheckUiLayers: ROOT must name the ui/ folder")
endif()
if(NOT DEFINED LINKS)
  message(FATAL_ERROR "CheckUiLayers: LINKS must say what each folder's library links")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(_folders "")
set(_table ${_keelsight_ui_folders})
while(_table)
  list(POP_FRONT _table _folder _library)
  list(APPEND _folders "${_folder}")
endwhile()
# Nested folders first, so "session/codec/x.h" is placed in session/codec, not session.
set(_folders_deepest_first ${_folders})
list(SORT _folders_deepest_first ORDER DESCENDING)
string(REGEX MATCHALL "[^ ]+" _uses "${LINKS}")
set(_allowed_view_uses "hwconfig>pgnlists")

# A folder's rank counts from the top; -1 for a folder the check does not know.
function(_rank_of folder out)
  list(FIND _folders "${folder}" _at)
  set(${out} ${_at} PARENT_SCOPE)
endfunction()

# "views/datalist/x.h" -> folder "views", view "datalist"; "views/conn_view.h" -> view "" (the base);
# "session/codec/x.h" -> folder "session/codec".
function(_place relative folder_out view_out)
  set(_folder "")
  foreach(_candidate IN LISTS _folders_deepest_first)
    string(FIND "${relative}" "${_candidate}/" _at)
    if(_at EQUAL 0)
      set(_folder "${_candidate}")
      break()
    endif()
  endforeach()
  if(_folder STREQUAL "")
    string(REGEX REPLACE "/.*$" "" _folder "${relative}")
  endif()
  set(_view "")
  if(_folder STREQUAL "views" AND relative MATCHES "^views/([^/]+)/")
    set(_view "${CMAKE_MATCH_1}")
  endif()
  set(${folder_out} "${_folder}" PARENT_SCOPE)
  set(${view_out} "${_view}" PARENT_SCOPE)
endfunction()

set(_faults "")
foreach(_use IN LISTS _uses)
  if(NOT _use MATCHES "^(.+)>(.+)$")
    message(FATAL_ERROR "CheckUiLayers: \"${_use}\" in LINKS is not <folder>><folder>")
  endif()
  set(_from "${CMAKE_MATCH_1}")
  set(_to "${CMAKE_MATCH_2}")
  _rank_of("${_from}" _from_rank)
  _rank_of("${_to}" _to_rank)
  if(_from_rank LESS 0 OR (_to_rank LESS 0 AND NOT _to STREQUAL "Qt"))
    message(FATAL_ERROR "CheckUiLayers: \"${_use}\" in LINKS names a folder the check does not know")
  elseif(_to_rank GREATER_EQUAL 0 AND _to_rank LESS _from_rank)
    list(APPEND _faults "ui/${_from} links ui/${_to}, a folder above its own")
  endif()
endforeach()

# The tables the folders include (commands.def, views.def) are read as their headers are.
file(GLOB_RECURSE _files RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.hpp" "${ROOT}/*.cpp" "${ROOT}/*.def"
     "${ROOT}/*.inc")
foreach(_file IN LISTS _files)
  _place("${_file}" _from _from_view)
  _rank_of("${_from}" _from_rank)
  if(_from_rank LESS 0)
    list(APPEND _faults "ui/${_file} is in a folder the layer check does not know")
    continue()
  endif()
  get_filename_component(_dir "${ROOT}/${_file}" DIRECTORY)
  file(STRINGS "${ROOT}/${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(_line IN LISTS _lines)
    if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
      continue()
    endif()
    set(_delimiter "${CMAKE_MATCH_1}")
    set(_name "${CMAKE_MATCH_2}")
    if(_delimiter STREQUAL "<")
      set(_written "<${_name}>")
    else()
      set(_written "\"${_name}\"")
    endif()

    set(_path "")
    if(_delimiter STREQUAL "\"")
      cmake_path(ABSOLUTE_PATH _name BASE_DIRECTORY "${_dir}" NORMALIZE OUTPUT_VARIABLE _beside)
      if(EXISTS "${_beside}")
        set(_path "${_beside}")
      endif()
    endif()
    if(_path STREQUAL "" AND _name MATCHES "^ui/(.*)$")
      cmake_path(ABSOLUTE_PATH CMAKE_MATCH_1 BASE_DIRECTORY "${ROOT}" NORMALIZE OUTPUT_VARIABLE _path)
    endif()
    set(_target "")
    if(NOT _path STREQUAL "")
      cmake_path(IS_PREFIX ROOT "${_path}" NORMALIZE _inside)
      if(_inside)
        cmake_path(RELATIVE_PATH _path BASE_DIRECTORY "${ROOT}" OUTPUT_VARIABLE _target)
      endif()
    endif()

    if(_target STREQUAL "")
      if(NOT "${_from}>Qt" IN_LIST _uses AND
         (_name MATCHES "^Qt[A-Za-z0-9]*(/|$)" OR _name MATCHES "^Q[A-Z][A-Za-z0-9]*$"
          OR _name MATCHES "^q[a-z0-9_]*\\.h$"))
        list(APPEND _faults "ui/${_file} includes ${_written}, a Qt header in a folder built without Qt")
      endif()
      continue()
    endif()

    set(_as "")
    if(NOT _written STREQUAL "\"ui/${_target}\"")
      set(_as " (as ${_written})")
    endif()
    _place("${_target}" _to _to_view)
    _rank_of("${_to}" _to_rank)
    if(_to STREQUAL _from)
      if(_from STREQUAL "views" AND NOT _to_view STREQUAL "" AND NOT _to_view STREQUAL _from_view)
        if(_from_view STREQUAL "")
          list(APPEND _faults "ui/${_file} (the views' base) includes the view folder of ui/${_target}${_as}")
        elseif(NOT "${_from_view}>${_to_view}" IN_LIST _allowed_view_uses)
          list(APPEND _faults "ui/${_file} includes ui/${_target}, another view's folder${_as}")
        endif()
      endif()
    elseif(_to_rank LESS 0)
      list(APPEND _faults "ui/${_file} includes ui/${_target}, a folder the layer check does not know${_as}")
    elseif(_to_rank LESS _from_rank)
      list(APPEND _faults "ui/${_file} includes ui/${_target}, a folder above its own${_as}")
    elseif(NOT "${_from}>${_to}" IN_LIST _uses)
      list(APPEND _faults "ui/${_file} includes ui/${_target}, a folder its library does not link${_as}")
    endif()
  endforeach()
endforeach()

if(_faults)
  list(JOIN _faults "\n  " _text)
  message(FATAL_ERROR "The user interface's layers are broken:\n  ${_text}")
endif()
