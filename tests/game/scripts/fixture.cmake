# The online tests run against the local test backend (a real REST server,
# started once around every test that needs it) and reuse the HTTP tests'
# misbehaving local server for the transport failures.
include("${PROJECT_SOURCE_DIR}/tests/backend/require_backend.cmake")
# The misbehaving server comes with the shared test support library.
