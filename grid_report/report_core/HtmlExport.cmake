# The report's web page (also the spreadsheet export) and the e-mail file.
target_sources(QEBGReport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HtmlExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MailFile.cpp)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests_html ${CMAKE_CURRENT_BINARY_DIR}/report_core/tests_html)
