# What the build does once every folder has declared its targets:
#
# - sorts the targets into the programs' side (programs, libraries, data
#   files: the target qeb_programs, which the run command builds) and the
#   tests' side (every target that links GoogleTest or the test printers);
# - in the default RelWithDebInfo build, compiles everything with line tables
#   only (-g1): full debug information (variable locations through the
#   optimiser) made up about a third of the processor time of every source,
#   while a backtrace keeps its files and lines (a Debug build has it all);
# - compiles the tests' side with -Og there: the test sources are the code
#   under test's callers, the libraries they test stay at -O2, and the
#   optimiser took a fifth of a test source's time;
# - with -DQEB_PCH=ON, gives every C++ target one of two shared precompiled
#   headers: Qt and the standard library for the programs' side, the same plus
#   GoogleTest, QtTest and the test printers for the tests' side. Off by
#   default: with GCC 12 the header (some 200 MB) cost more time to load into
#   each compiler than it saved in parsing.
#
# All targets are compiled with -fPIC (Qt requires it of executables too), so
# one header serves shared libraries and executables alike. Every user gets
# the makers' Qt definitions, so compilers see the header made under the same
# macros as the sources that use it.

option(QEB_PCH "Share precompiled headers of Qt and the standard library" OFF)

function(qeb_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qeb_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The programs' side: what the programs load and what the run command starts.
set(QEB_PROGRAM_TARGETS QebFixTool QEBWaiting qeb_make_demo qeb_data_files qeb_bill_templates)
get_property(QEB_LIBRARIES GLOBAL PROPERTY QEB_LIBRARIES)
add_custom_target(qeb_programs)
foreach(t IN LISTS QEB_PROGRAM_TARGETS QEB_LIBRARIES)
  if(TARGET ${t})
    add_dependencies(qeb_programs ${t})
  endif()
endforeach()

qeb_collect_targets(${CMAKE_SOURCE_DIR} QEB_ALL_TARGETS)

# A target is on the tests' side when it links GoogleTest or another target on
# that side (test support libraries carry it on).
set(QEB_TEST_SIDE GTest::gtest GTest::gtest_main GTest::gmock GTest::gmock_main qeb_test_printers)
set(changed TRUE)
while(changed)
  set(changed FALSE)
  foreach(t IN LISTS QEB_ALL_TARGETS)
    if(t IN_LIST QEB_TEST_SIDE)
      continue()
    endif()
    get_target_property(links ${t} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(l IN LISTS links)
      if(l IN_LIST QEB_TEST_SIDE)
        list(APPEND QEB_TEST_SIDE ${t})
        set(changed TRUE)
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

set(QEB_LINE_TABLES "$<$<CONFIG:RelWithDebInfo>:-g1>")
set(QEB_TEST_OPTIONS ${QEB_LINE_TABLES} "$<$<CONFIG:RelWithDebInfo>:-Og>")

if(QEB_PCH)
  set(QEB_PCH_QT_DEFINITIONS QT_CORE_LIB QT_GUI_LIB QT_WIDGETS_LIB QT_PRINTSUPPORT_LIB)
  set(QEB_PCH_HEADERS
    <QApplication> <QByteArray> <QColor> <QCoreApplication> <QDate> <QDateTime> <QDir>
    <QElapsedTimer> <QFile> <QFileInfo> <QFont> <QHash> <QImage> <QKeyEvent> <QLabel>
    <QLineEdit> <QList> <QMap> <QMouseEvent> <QObject> <QPainter> <QPixmap> <QPointer>
    <QProcess> <QPushButton> <QRegularExpression> <QString> <QStringList> <QTimer>
    <QVariant> <QWidget>
    <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <limits> <map> <memory>
    <optional> <string> <utility> <vector>)
  set(pch_source ${CMAKE_BINARY_DIR}/qeb_pch.cpp)
  file(CONFIGURE OUTPUT ${pch_source} CONTENT "// The precompiled headers' own source.\n")

  add_library(qeb_pch OBJECT ${pch_source})
  target_link_libraries(qeb_pch PRIVATE Qt6::Widgets Qt6::PrintSupport)
  set_target_properties(qeb_pch PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
  target_compile_definitions(qeb_pch PRIVATE ${QEB_PCH_QT_DEFINITIONS})
  target_compile_options(qeb_pch PRIVATE ${QEB_LINE_TABLES})
  # C++ only (the headers are C++).
  function(qeb_pch_headers target)
    set(items)
    foreach(h IN LISTS ARGN)
      list(APPEND items "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${items})
  endfunction()
  qeb_pch_headers(qeb_pch ${QEB_PCH_HEADERS})

  if(TARGET qeb_test_printers)
    # The test printers come first, as their forced include did: GoogleTest
    # finds a printer only when it is declared before the comparison.
    add_library(qeb_test_pch OBJECT ${pch_source})
    target_link_libraries(qeb_test_pch PRIVATE Qt6::Widgets Qt6::PrintSupport Qt6::Test GTest::gtest)
    set_target_properties(qeb_test_pch PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
    target_compile_definitions(qeb_test_pch PRIVATE ${QEB_PCH_QT_DEFINITIONS} QT_TESTLIB_LIB)
    target_compile_options(qeb_test_pch PRIVATE ${QEB_TEST_OPTIONS})
    qeb_pch_headers(qeb_test_pch ${CMAKE_SOURCE_DIR}/platform/testing/QtPrinters.h ${QEB_PCH_HEADERS}
      <gtest/gtest.h> <QTest> <QSignalSpy> <QTemporaryDir>)
    # The header above now brings the printers to every test source.
    set_property(TARGET qeb_test_printers PROPERTY INTERFACE_COMPILE_OPTIONS "")
    # QtTest's test-folder macros differ from target to target and would void
    # a shared header; no test uses QFINDTESTDATA (they read QEB_TEST_DATA).
    get_target_property(defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER defs EXCLUDE REGEX "^QT_TESTCASE_")
    set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS "${defs}")
  endif()

  foreach(t IN LISTS QEB_ALL_TARGETS)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$"
       OR t STREQUAL "qeb_pch" OR t STREQUAL "qeb_test_pch")
      continue()
    endif()
    if(t IN_LIST QEB_TEST_SIDE)
      target_compile_definitions(${t} PRIVATE ${QEB_PCH_QT_DEFINITIONS} QT_TESTLIB_LIB)
      target_precompile_headers(${t} REUSE_FROM qeb_test_pch)
    else()
      target_compile_definitions(${t} PRIVATE ${QEB_PCH_QT_DEFINITIONS})
      target_precompile_headers(${t} REUSE_FROM qeb_pch)
    endif()
  endforeach()
endif()

foreach(t IN LISTS QEB_ALL_TARGETS)
  get_target_property(type ${t} TYPE)
  get_target_property(imported ${t} IMPORTED)
  if(imported OR NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$")
    continue()
  endif()
  if(t IN_LIST QEB_TEST_SIDE)
    target_compile_options(${t} PRIVATE ${QEB_TEST_OPTIONS})
  else()
    target_compile_options(${t} PRIVATE ${QEB_LINE_TABLES})
  endif()
endforeach()

if(NOT QEB_HAVE_GTEST)
  # Without GoogleTest the tests' side cannot build; the programs still do.
  foreach(t IN LISTS QEB_TEST_SIDE)
    if(TARGET ${t})
      get_target_property(imported ${t} IMPORTED)
      if(NOT imported)
        set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endif()
  endforeach()
endif()

# Unity build: each target's sources are compiled eight to a translation
# unit, so the Qt and standard headers are parsed once for eight sources
# instead of once for each; parsing them was about half of every compile.
# So the local names of a target's sources (helpers in unnamed namespaces,
# test fixtures) differ within the target, and a using-directive at file
# level reaches the sources after it in the batch.
option(QEB_UNITY "Compile each target's sources in batches of eight" ON)
if(QEB_UNITY)
  foreach(t IN LISTS QEB_ALL_TARGETS)
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    if(NOT imported
       AND type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$")
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      # GCC takes a source included into the batch for a header and warns
      # that test fixtures in unnamed namespaces are bases there.
      target_compile_options(${t} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
  endforeach()
endif()
