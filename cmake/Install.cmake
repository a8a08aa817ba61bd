# cmake --install <build> [--prefix <folder>]: the program folder as the
# product lays it out (programs, libraries and data files side by side, the
# bill templates in BillModel/), plus what a host program builds against: the
# headers under include/ (the same paths as in the source tree) and the CMake
# package Varnoke8800 under lib/cmake/, whose targets are the libraries'
# names: Varnoke8800::QEBGReport, Varnoke8800::QEBXtext, ...
include(CMakePackageConfigHelpers)

set(QEB_PACKAGE Varnoke8800)
set(QEB_PACKAGE_DIR lib/cmake/${QEB_PACKAGE})

get_property(QEB_LIBRARIES GLOBAL PROPERTY QEB_LIBRARIES)
set(QEB_INSTALLED_PROGRAMS)
foreach(t QebFixTool QEBWaiting)
  if(TARGET ${t})
    list(APPEND QEB_INSTALLED_PROGRAMS ${t})
  endif()
endforeach()

install(TARGETS ${QEB_LIBRARIES} EXPORT ${QEB_PACKAGE}Targets
  LIBRARY DESTINATION . COMPONENT programs
  RUNTIME DESTINATION . COMPONENT programs)
install(TARGETS ${QEB_INSTALLED_PROGRAMS}
  RUNTIME DESTINATION . COMPONENT programs)

# Data files the build writes into the program folder.
install(FILES
    ${QEB_PROGRAM_DIR}/Lxzm.new ${QEB_PROGRAM_DIR}/SysBase.mdb
    ${QEB_PROGRAM_DIR}/varnoke.img ${QEB_PROGRAM_DIR}/varnoke.ini
  DESTINATION . COMPONENT programs)
install(DIRECTORY ${QEB_PROGRAM_DIR}/BillModel DESTINATION . COMPONENT programs)

# Headers: every header of the folders that make the libraries, without the
# tests and test helpers beside them.
foreach(folder IN LISTS QEB_FOLDERS)
  if(folder MATCHES "^(bench|platform/testing)$" OR NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
    continue()
  endif()
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}/ DESTINATION include/${folder} COMPONENT development
    FILES_MATCHING PATTERN "*.h"
    REGEX "/[^/]*tests[^/]*$" EXCLUDE
    REGEX "/testing$" EXCLUDE)
endforeach()

install(EXPORT ${QEB_PACKAGE}Targets NAMESPACE ${QEB_PACKAGE}::
  DESTINATION ${QEB_PACKAGE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/PackageConfig.cmake.in
  ${CMAKE_BINARY_DIR}/${QEB_PACKAGE}Config.cmake
  INSTALL_DESTINATION ${QEB_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/${QEB_PACKAGE}ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/${QEB_PACKAGE}Config.cmake ${CMAKE_BINARY_DIR}/${QEB_PACKAGE}ConfigVersion.cmake
  DESTINATION ${QEB_PACKAGE_DIR} COMPONENT development)

# The install test: installs this build into a folder of the test's home and
# builds and runs a small host program against it.
if(QEB_HAVE_GTEST)
  set(sanitize "")
  if(QEB_SANITIZE)
    set(sanitize "-fsanitize=address,undefined")
  endif()
  qeb_add_command_test(NAME install_host_test
    COMMAND ${CMAKE_COMMAND} -DQEB_BUILD_DIR=${CMAKE_BINARY_DIR} -DQEB_HOST_SOURCE=${CMAKE_SOURCE_DIR}/cmake/install_test
            -DQEB_CXX=${CMAKE_CXX_COMPILER} -DQEB_HOST_FLAGS=${sanitize} -P ${CMAKE_SOURCE_DIR}/cmake/install_test/InstallTest.cmake)
  set_tests_properties(install_host_test PROPERTIES TIMEOUT 600)
endif()
