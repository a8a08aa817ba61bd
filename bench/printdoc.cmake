# The print document benchmark: a grid of 10,000 rows by 8 columns composed
# and written to PDF, next to QPdfWriter drawing the same cell texts at the
# same places.
add_executable(printdoc_bench ${CMAKE_CURRENT_LIST_DIR}/printdoc_bench.cpp)
target_link_libraries(printdoc_bench PRIVATE qeb_printdoc qeb_grid Qt6::Widgets)
set_target_properties(printdoc_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
