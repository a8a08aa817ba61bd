# The report settings file of a host: a report preview's settings, the
# dialogs' writers and a bill print run against files of 2.8, 52 and 505 KB,
# each next to one read of the file, one write, the print layer alone; and
# every key of one section of 4,000 and 16,000 keys read once, next to one
# read of the file into a hash table and a lookup of each key.
add_executable(settings_file_bench ${CMAKE_CURRENT_LIST_DIR}/settings_file_bench.cpp)
target_link_libraries(settings_file_bench PRIVATE QEBGReport QEBLXDom qeb_win32 qeb_text qeb_printdoc qeb_grid qeb_forms qeb_vb qeb_automation Qt6::Widgets)
set_target_properties(settings_file_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
