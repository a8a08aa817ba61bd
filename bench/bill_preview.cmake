# The bill preview benchmark: a 500-sheet print run to PDF next to the print
# layer composing the same filled grids, and a 100,000-line sheet next to a
# grid filled with the same texts directly.
add_executable(bill_preview_bench ${CMAKE_CURRENT_LIST_DIR}/bill_preview_bench.cpp)
target_link_libraries(bill_preview_bench PRIVATE QEBGReport qeb_printdoc qeb_grid qeb_forms qeb_vb qeb_automation Qt6::Widgets)
set_target_properties(bill_preview_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
