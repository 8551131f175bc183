# The backend tests talk to a real local server: start it around them.
include("${CMAKE_CURRENT_LIST_DIR}/require_backend.cmake")
