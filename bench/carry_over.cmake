# The carry-over of the new-account-set wizard, at 10 %, 30 % and 100 % of a
# year's data, next to the sqlite3 shell running the statements it ran and
# copying the same tables.
add_executable(carry_over_bench ${CMAKE_CURRENT_LIST_DIR}/carry_over_bench.cpp)
target_link_libraries(carry_over_bench PRIVATE QEBXmlCom qeb_data qeb_jet qeb_forms qeb_vb Qt6::Core PkgConfig::SQLITE3)
set_target_properties(carry_over_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
