# The workbook benchmark: a sheet of 100,000 rows x 10 columns written and
# read back through the workbook layer and a marker found in its last row,
# next to libxlsxwriter writing the same strings without formats and pugixml
# parsing the sheet's XML alone.
pkg_check_modules(QEB_BENCH_XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(QEB_BENCH_LIBZIP REQUIRED IMPORTED_TARGET libzip)
add_executable(workbook_bench ${CMAKE_CURRENT_LIST_DIR}/workbook_bench.cpp)
target_link_libraries(workbook_bench PRIVATE qeb_workbook qeb_vb Qt6::Core pugixml::pugixml
  PkgConfig::QEB_BENCH_XLSXWRITER PkgConfig::QEB_BENCH_LIBZIP)
set_target_properties(workbook_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Names an input may vary: prefixes chosen to collide in a hashed table, and
# names never repeated, each read in a child process, beside their floors.
add_executable(workbook_names_bench ${CMAKE_CURRENT_LIST_DIR}/workbook_names_bench.cpp)
target_link_libraries(workbook_names_bench PRIVATE qeb_workbook qeb_workbook_test_support qeb_vb Qt6::Core
  PkgConfig::QEB_BENCH_LIBZIP)
set_target_properties(workbook_names_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
