# The grid benchmark: binding, sorting, the grid file and painting of a large
# record set, next to a plain sqlite3_step loop reading the same rows into a
# vector of strings.
add_executable(grid_bench ${CMAKE_CURRENT_LIST_DIR}/grid_bench.cpp)
target_link_libraries(grid_bench PRIVATE qeb_grid qeb_jet qeb_vb Qt6::Widgets PkgConfig::SQLITE3)
set_target_properties(grid_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Merged-range sweeps and rows inserted in bulk, at 10,000 and 100,000 rows.
add_executable(grid_rows_bench ${CMAKE_CURRENT_LIST_DIR}/grid_rows_bench.cpp)
target_link_libraries(grid_rows_bench PRIVATE qeb_grid Qt6::Core)
set_target_properties(grid_rows_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
