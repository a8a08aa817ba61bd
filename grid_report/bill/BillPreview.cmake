# The bill preview: the sheet built in the hidden grid, the sheet document
# and the preview window with its toolbar.
target_sources(QEBGReport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BillSheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/F_ShtPrev.cpp)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests_preview ${CMAKE_CURRENT_BINARY_DIR}/bill/tests_preview)
