# The report print settings dialog, its column design grid and the pieces
# the bill's settings dialog shares with it.
target_sources(QEBGReport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SettingsDialogParts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColumnDesign.cpp
  ${CMAKE_CURRENT_LIST_DIR}/F_RptSet.cpp)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests_settings ${CMAKE_CURRENT_BINARY_DIR}/report/tests_settings)
