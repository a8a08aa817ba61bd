# The report preview: the window, its print document and main-table design,
# the analysis panel and the report control's output members.
target_sources(QEBGReport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PreviewBusy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreviewParts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainGridDesign.cpp
  ${CMAKE_CURRENT_LIST_DIR}/F_RptPrev.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FmProject.cpp)
target_link_libraries(QEBGReport PRIVATE qeb_printdoc)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests_preview ${CMAKE_CURRENT_BINARY_DIR}/report/tests_preview)
