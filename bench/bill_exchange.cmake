# The bill template exchange benchmark: a template of 2,000 rows x 40 columns
# with merged blocks imported from a workbook and exported in both forms (the
# per-row waits left out), next to the workbook layer reading and writing the
# same cells alone; at 10, 30 and 100% of the rows.
add_executable(bill_exchange_bench ${CMAKE_CURRENT_LIST_DIR}/bill_exchange_bench.cpp)
target_link_libraries(bill_exchange_bench PRIVATE QEBGReport qeb_workbook qeb_grid qeb_vb Qt6::Core)
set_target_properties(bill_exchange_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
