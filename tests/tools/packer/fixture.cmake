# test_tools_packer reads the pages the packer wrote (through VANTOREL_RESOURCE_DIR)
# and checks the catalogue rules and the writers directly.
target_link_libraries(test_tools_packer PRIVATE vantorel_packer_core)
add_dependencies(test_tools_packer atlas_pages)
target_compile_definitions(test_tools_packer PRIVATE
  VANTOREL_ATLAS_CATALOGUE="${VANTOREL_ATLAS_CATALOGUE}"
  VANTOREL_PACKER_EXE="$<TARGET_FILE:vantorel_packer>")

# The contact sheet: every frame with its name, for a person to look at.
add_test(NAME atlas_contact_sheet
  COMMAND vantorel_packer --catalogue "${VANTOREL_ATLAS_CATALOGUE}"
          --contact-sheet "${CMAKE_BINARY_DIR}/atlas_contact_sheet.png")
set_tests_properties(atlas_contact_sheet PROPERTIES ENVIRONMENT "${VANTOREL_TEST_ENV}" TIMEOUT 300)
