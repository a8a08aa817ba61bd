# Tests are hermetic: each test runs in a home of its own under the build
# tree, made afresh before every run (cmake/RunTest.cmake), so no test reads or
# writes the user's registry, settings, caches or runtime folder, and none
# depends on the machine's locale. Every test sees:
#   LC_ALL            C.UTF-8 (tests of other locales set theirs themselves)
#   QEB_TEST_HOME     <build>/test-home/<test>/ (the folder below)
#   HOME              .../home
#   XDG_CONFIG_HOME   .../config        XDG_CACHE_HOME  .../cache
#   XDG_DATA_HOME     .../data          XDG_STATE_HOME  .../state
#   XDG_RUNTIME_DIR   .../runtime (mode 0700, as the session's own)
#   QEB_REGISTRY_DIR  .../registry
# and, for widget tests, Qt's offscreen platform at 96 dpi, so no display is
# needed and twips convert at 15 a pixel.
set(QEB_TEST_RUNNER ${CMAKE_CURRENT_LIST_DIR}/RunTest.cmake)

# qeb_add_command_test(NAME <name> COMMAND <program> [<args>...])
# A test that runs a command (a target name or a program) in its own home.
function(qeb_add_command_test)
  cmake_parse_arguments(PARSE_ARGV 0 T "" "NAME" "COMMAND")
  # The program is the first word; string operations keep the ";" an argument
  # may hold (list operations would split it).
  string(FIND "${T_COMMAND}" ";" end)
  if(end EQUAL -1)
    set(program "${T_COMMAND}")
    set(arguments "")
  else()
    string(SUBSTRING "${T_COMMAND}" 0 ${end} program)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${T_COMMAND}" ${end} -1 arguments)
  endif()
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  add_test(NAME ${T_NAME}
    COMMAND ${CMAKE_COMMAND} -DQEB_TEST_HOME=${home} -P ${QEB_TEST_RUNNER} -- ${program} ${arguments})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "LC_ALL=C.UTF-8;QEB_TEST_HOME=${home};HOME=${home}/home;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;XDG_DATA_HOME=${home}/data;XDG_STATE_HOME=${home}/state;XDG_RUNTIME_DIR=${home}/runtime;QEB_REGISTRY_DIR=${home}/registry;QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;QEB_PROGRAM_DIR=${QEB_PROGRAM_DIR};QEB_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}"
    TIMEOUT 300)
endfunction()

# qeb_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, registered with CTest as one test. Its failure
# messages show Qt's texts as text (platform/testing/QtPrinters.h).
function(qeb_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qeb_test_printers GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  qeb_add_command_test(NAME ${name} COMMAND ${name})
endfunction()

# qeb_library(<name> SOURCES <files...> PUBLIC_LIBS <...> PRIVATE_LIBS <...>)
# Libraries are shared, so process-wide services (class registry, message
# service, registry store) exist once per process. Headers are included from
# the project root: #include "platform/vb/Variant.h".
function(qeb_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${L_SOURCES})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  # A host built against the installed program folder finds the same paths
  # under include/.
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}> $<INSTALL_INTERFACE:include>)
  set_property(GLOBAL APPEND PROPERTY QEB_LIBRARIES ${name})
endfunction()
