# The report benchmark: loading a large grid part into the report control next
# to the grid's own save and load of it, and copying a data grid of many
# records next to binding the grid to the same record set.
add_executable(report_bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp)
target_link_libraries(report_bench PRIVATE QEBGReport qeb_grid qeb_jet qeb_vb Qt6::Widgets)
set_target_properties(report_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
