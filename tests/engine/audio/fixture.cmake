# The SDL mixer tests play the generated sound files.
if(TARGET sounds)
  add_dependencies(test_engine_audio sounds)
endif()
