# qeb_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, registered with CTest as one test. Every test runs
# under Qt's offscreen platform at 96 dpi, so no display is needed and twips
# convert at 15 a pixel.
function(qeb_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;QEB_PROGRAM_DIR=${QEB_PROGRAM_DIR};QEB_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}"
    TIMEOUT 300)
endfunction()

# qeb_library(<name> SOURCES <files...> PUBLIC_LIBS <...> PRIVATE_LIBS <...>)
# Libraries are shared, so process-wide services (class registry, message
# service, registry store) exist once per process. Headers are included from
# the project root: #include "platform/vb/Variant.h".
function(qeb_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${L_SOURCES})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()
