# The start-up benchmark: whole processes to their first paint, the report
# preview's small host and the repair program's start beside a Qt window
# with one Chinese label, and a blank window of the preview's size.
foreach(host startup_floor startup_window_floor startup_report_host startup_repair_host startup_bench)
  add_executable(${host} ${CMAKE_CURRENT_LIST_DIR}/${host}.cpp)
  set_target_properties(${host} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endforeach()
target_link_libraries(startup_floor PRIVATE Qt6::Widgets)
target_link_libraries(startup_window_floor PRIVATE Qt6::Widgets)
target_link_libraries(startup_report_host PRIVATE QEBGReport qeb_printdoc qeb_forms qeb_grid qeb_vb Qt6::Widgets)
target_link_libraries(startup_repair_host PRIVATE qebfixtool_core qeb_forms Qt6::Widgets)
target_link_libraries(startup_bench PRIVATE Qt6::Core)
add_dependencies(startup_bench startup_floor startup_window_floor startup_report_host startup_repair_host qeb_make_demo qeb_data_files)
