# Makes every test of test_${_name} run with the local test backend up.
#
# Include it from tests/<area>/fixture.cmake (it is included inside the
# per-area loop of tests/CMakeLists.txt, where _name is the area). The first
# inclusion adds two CTest tests, backend.start and backend.stop, as the setup
# and cleanup of the fixture "vantorel_backend"; CTest runs them once around
# all the tests that require it, whichever areas they belong to, so those
# tests share one server and must pick user names and levels of their own.
#
# The tests find the connection settings (engine Settings format: keys
# backend.rootUrl, backend.host, backend.applicationId, backend.restApiKey,
# backend.masterKey) in the file named by VANTOREL_BACKEND_SETTINGS.

set(VANTOREL_BACKEND_STATE "${CMAKE_BINARY_DIR}/backend")
set(VANTOREL_BACKEND_SETTINGS "${VANTOREL_BACKEND_STATE}/backend.settings")

if(NOT TEST backend.start)
  add_test(NAME backend.start
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/start.sh" "${VANTOREL_BACKEND_STATE}")
  set_tests_properties(backend.start PROPERTIES FIXTURES_SETUP vantorel_backend TIMEOUT 180)
  add_test(NAME backend.stop
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/stop.sh" "${VANTOREL_BACKEND_STATE}")
  set_tests_properties(backend.stop PROPERTIES FIXTURES_CLEANUP vantorel_backend TIMEOUT 60)
endif()

# The tests of test_${_name} are only known once CTest has discovered them, so
# the requirement is attached by a CTest include file that runs after the
# discovery's own (TEST_INCLUDE_FILES keeps its order) and reads the list that
# discovery leaves in test_${_name}_TESTS.
set(_backend_include "${CMAKE_CURRENT_BINARY_DIR}/test_${_name}_backend_include.cmake")
file(WRITE "${_backend_include}"
  "if(test_${_name}_TESTS)\n"
  "  set_tests_properties(\${test_${_name}_TESTS} PROPERTIES\n"
  "    FIXTURES_REQUIRED vantorel_backend\n"
  "    ENVIRONMENT_MODIFICATION \"VANTOREL_BACKEND_SETTINGS=set:${VANTOREL_BACKEND_SETTINGS}\")\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_backend_include}")
