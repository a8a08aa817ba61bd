# The grid benchmark: binding, sorting, the grid file and painting of a large
# record set, next to reading the same rows into a plain vector.
add_executable(grid_bench ${CMAKE_CURRENT_LIST_DIR}/grid_bench.cpp)
target_link_libraries(grid_bench PRIVATE qeb_grid qeb_jet qeb_vb Qt6::Widgets)
set_target_properties(grid_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
