# The registry: 1,000 reads of roots of 5 KB, 1 MB and 2 MB, next to one
# parse of the root by Qt's JSON parser.
add_executable(registry_bench ${CMAKE_CURRENT_LIST_DIR}/registry_bench.cpp)
target_link_libraries(registry_bench PRIVATE qeb_registry Qt6::Core)
set_target_properties(registry_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
