# The bill template exchange with spreadsheet workbooks: a workbook's template
# area read into a template grid and a template written back in the
# designer's two forms, and the designer's import and export tools.
target_sources(QEBGReport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TemplateWorkbook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExcelExchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkbookTools.cpp)
target_link_libraries(QEBGReport PUBLIC qeb_workbook)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests_exchange ${CMAKE_CURRENT_BINARY_DIR}/bill/tests_exchange)
