# The bill side: the bill control, the reader of the bill's settings and the
# bill print settings dialog.
target_sources(QEBGReport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BillSettingsReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QEBGridSht.cpp
  ${CMAKE_CURRENT_LIST_DIR}/F_SptSet.cpp)
target_link_libraries(QEBGReport PRIVATE qeb_printdoc)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests ${CMAKE_CURRENT_BINARY_DIR}/bill/tests)
