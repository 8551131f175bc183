# The audio tests decode the generated sound files and compare the
# generator's output, so the sounds must be built first.
if(TARGET sounds)
  add_dependencies(test_tools_synth sounds)
endif()
