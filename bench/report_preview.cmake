# The report preview benchmark: Reload of a large main table under a full
# column design, to the last page and into PDF, next to the grid's own sort
# and the print layer composing the same grid without the design.
add_executable(report_preview_bench ${CMAKE_CURRENT_LIST_DIR}/report_preview_bench.cpp)
target_link_libraries(report_preview_bench PRIVATE QEBGReport qeb_printdoc qeb_forms qeb_grid qeb_vb Qt6::Widgets)
set_target_properties(report_preview_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
