# The number layer's read-back: a long text under a long pattern in each
# reading, next to PCRE2 checking the same text's shape.
add_executable(format_read_bench ${CMAKE_CURRENT_LIST_DIR}/format_read_bench.cpp)
target_link_libraries(format_read_bench PRIVATE qeb_vb Qt6::Core)
set_target_properties(format_read_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
