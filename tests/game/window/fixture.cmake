# The window tests drive the built program in a real window (see
# tests/support/window_harness.h): they need it built first, and the harness.
target_link_libraries(test_${_name} PRIVATE vantorel_window_harness)
add_dependencies(test_${_name} vantorel)
# The install test runs this build's own `cmake --install`.
target_compile_definitions(test_${_name} PRIVATE VANTOREL_CMAKE_COMMAND="${CMAKE_COMMAND}")
