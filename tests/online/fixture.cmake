# The online tests run against the local test backend (a real REST server,
# started once around every test that needs it) and reuse the HTTP tests'
# misbehaving local server for the transport failures.
include("${PROJECT_SOURCE_DIR}/tests/backend/require_backend.cmake")
target_sources(test_${_name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/http/fault_server.cpp")
