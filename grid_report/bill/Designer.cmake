# The bill template designer: the template format, the designer window with
# its cell editing, and the template chooser docked into it.
target_sources(QEBGReport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SheetTemplate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/F_ShtModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CellEditing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FmPFile.cpp)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests_designer ${CMAKE_CURRENT_BINARY_DIR}/bill/tests_designer)
