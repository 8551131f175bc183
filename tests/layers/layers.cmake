# The layer fence, tried at compile time: each probe in this folder includes
# one header through the include roots of one library, and must fail (or,
# for the control, succeed) to compile for that reason alone. The probes are
# built on demand by the tests, never with the rest, one at a time.
function(vantorel_include_probe name source library expect)
  add_library(layer_probe_${name} OBJECT EXCLUDE_FROM_ALL "${CMAKE_CURRENT_SOURCE_DIR}/layers/${source}")
  target_link_libraries(layer_probe_${name} PRIVATE ${library})
  add_test(NAME layers.${name}
           COMMAND ${CMAKE_COMMAND} --build "${CMAKE_BINARY_DIR}" --target layer_probe_${name})
  if(expect STREQUAL "refused")
    # Only "no such header" counts: any other failure is no proof of the fence.
    set_tests_properties(layers.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${source}:[0-9]+:[0-9]+: fatal error: [^:]+: No such file or directory")
  endif()
  # One build in the tree at a time.
  set_tests_properties(layers.${name} PROPERTIES RESOURCE_LOCK build_tree TIMEOUT 300)
endfunction()

vantorel_include_probe(render_sees_no_scene render_includes_scene.cpp engine_render refused)
vantorel_include_probe(base_sees_no_render base_includes_render.cpp engine_base refused)
vantorel_include_probe(engine_sees_no_game engine_includes_game.cpp engine refused)
vantorel_include_probe(game_sees_no_tools game_includes_tools.cpp game refused)
vantorel_include_probe(render_sees_its_dependencies render_includes_base.cpp engine_render compiles)
