# The web page benchmark: a grid of 10 columns exported as a page at 10,000,
# 30,000, 100,000 and 300,000 rows, next to the text layer's writer writing
# the same cell texts one line each.
add_executable(html_export_bench ${CMAKE_CURRENT_LIST_DIR}/html_export_bench.cpp)
target_link_libraries(html_export_bench PRIVATE QEBGReport qeb_grid qeb_text qeb_vb Qt6::Core)
set_target_properties(html_export_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
