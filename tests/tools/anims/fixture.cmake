# test_tools_anims drives the skeleton tool's writer directly.
target_link_libraries(test_tools_anims PRIVATE vantorel_anims_core)
