# The descriptor tests read the atlas pages the packer wrote.
add_dependencies(test_engine_render atlas_pages)
