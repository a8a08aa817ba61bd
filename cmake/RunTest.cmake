# cmake -DQEB_TEST_HOME=<folder> -P RunTest.cmake -- <program> [<args>...]
# Makes the test's home afresh (see qeb_add_command_test in Qeb.cmake), then
# runs the test in it; the test's output passes through and its failure is
# this script's failure.
if(NOT QEB_TEST_HOME)
  message(FATAL_ERROR "RunTest.cmake: QEB_TEST_HOME is not set")
endif()

set(command)
set(take OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(take)
    # An argument may hold ";", CMake's list separator.
    string(REPLACE ";" "\\;" argument "${CMAKE_ARGV${i}}")
    list(APPEND command "${argument}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(take ON)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "RunTest.cmake: no command after --")
endif()

file(REMOVE_RECURSE "${QEB_TEST_HOME}")
if(EXISTS "${QEB_TEST_HOME}")
  message(FATAL_ERROR "RunTest.cmake: cannot clear ${QEB_TEST_HOME}")
endif()
foreach(sub IN ITEMS home config cache data state registry runtime)
  file(MAKE_DIRECTORY "${QEB_TEST_HOME}/${sub}")
endforeach()
# A runtime folder is private to its user.
file(CHMOD "${QEB_TEST_HOME}/runtime" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(COMMAND ${command} WORKING_DIRECTORY "${QEB_TEST_HOME}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the test ended with: ${result}")
endif()
