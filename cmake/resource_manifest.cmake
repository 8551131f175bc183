# cmake -DRESOURCE_DIR=<folder> -P resource_manifest.cmake
#
# Writes <folder>/resources.manifest: every file of the resource folder as a
# path relative to it, sorted, one a line. The program checks the folder
# against it at start, so that a removed or half-copied folder is named with
# its first missing file instead of starting blind. A generator's
# half-written side file (*.tmp) is not listed. The file is rewritten only
# when the list changed.
if(NOT RESOURCE_DIR)
  message(FATAL_ERROR "resource_manifest.cmake: RESOURCE_DIR is not set")
endif()
set(_name "resources.manifest")
file(GLOB_RECURSE _files RELATIVE "${RESOURCE_DIR}" "${RESOURCE_DIR}/*")
list(FILTER _files EXCLUDE REGEX "(^|/)resources\\.manifest(\\.tmp)?$|\\.tmp$")
list(SORT _files)
list(JOIN _files "\n" _text)
string(APPEND _text "\n")
set(_out "${RESOURCE_DIR}/${_name}")
set(_old "")
if(EXISTS "${_out}")
  file(READ "${_out}" _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE "${_out}.tmp" "${_text}")
  file(RENAME "${_out}.tmp" "${_out}")
endif()
