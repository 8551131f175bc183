# The art tests draw through the art library directly and hand fontconfig's
# caches back at exit (FcFini) so the leak checker stays quiet.
pkg_check_modules(ART_TEST_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(test_tools_art PRIVATE vantorel_art PkgConfig::ART_TEST_FONTCONFIG)
