# The atlas catalogue (assets/atlas/catalogue.json) read at configure time,
# for the targets that name what it lists: the packer's outputs and the
# game's page counts. Re-configures when the catalogue changes.
set(VANTOREL_ATLAS_CATALOGUE "${PROJECT_SOURCE_DIR}/assets/atlas/catalogue.json" CACHE INTERNAL "")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VANTOREL_ATLAS_CATALOGUE}")

# Sets <prefix>_FAMILIES, <prefix>_FORMATS and <prefix>_PAGES in the caller:
# three lists of equal length, one entry per page, in the catalogue's order.
function(vantorel_read_atlas_catalogue prefix)
  file(READ "${VANTOREL_ATLAS_CATALOGUE}" _catalogue)
  string(JSON _count LENGTH "${_catalogue}" pages)
  math(EXPR _last "${_count} - 1")
  set(_families)
  set(_formats)
  set(_pages)
  foreach(_i RANGE ${_last})
    string(JSON _family GET "${_catalogue}" pages ${_i} family)
    string(JSON _format GET "${_catalogue}" pages ${_i} format)
    string(JSON _page GET "${_catalogue}" pages ${_i} page)
    list(APPEND _families "${_family}")
    list(APPEND _formats "${_format}")
    list(APPEND _pages "${_page}")
  endforeach()
  set(${prefix}_FAMILIES "${_families}" PARENT_SCOPE)
  set(${prefix}_FORMATS "${_formats}" PARENT_SCOPE)
  set(${prefix}_PAGES "${_pages}" PARENT_SCOPE)
endfunction()
