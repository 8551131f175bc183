# The art tests draw through the art library directly.
target_link_libraries(test_art PRIVATE vantorel_art)
