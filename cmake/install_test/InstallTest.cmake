# cmake -DQEB_BUILD_DIR=<build> -DQEB_HOST_SOURCE=<this folder> -DQEB_CXX=<compiler>
#       [-DQEB_HOST_FLAGS=<flags>] -P InstallTest.cmake   (run in a test's home)
# Installs the build into a program folder inside the test's home, checks its
# layout, then configures, builds and runs the host program of this folder
# against the installed package and reads the PDF it printed with pdftotext.
set(home "$ENV{QEB_TEST_HOME}")
if(NOT home OR NOT QEB_BUILD_DIR OR NOT QEB_HOST_SOURCE)
  message(FATAL_ERROR "InstallTest.cmake: QEB_TEST_HOME, QEB_BUILD_DIR and QEB_HOST_SOURCE are needed")
endif()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

# A folder name outside ASCII, as the product's own.
set(prefix "${home}/opt/澄屿8800")
run("the install" ${CMAKE_COMMAND} --install "${QEB_BUILD_DIR}" --prefix "${prefix}")

foreach(file QebFixTool QEBWaiting libQEBGReport.so libQEBXtext.so libqeb_vb.so Lxzm.new SysBase.mdb
             varnoke.img varnoke.ini BillModel/Default.vfg
             include/grid_report/report/QEBGridRpt.h include/platform/vb/Variant.h
             lib/cmake/Varnoke8800/Varnoke8800Config.cmake lib/cmake/Varnoke8800/Varnoke8800Targets.cmake)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "the program folder lacks ${file}")
  endif()
endforeach()
foreach(file include/platform/testing/QtPrinters.h include/platform/vb/tests)
  if(EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "the program folder holds a test's ${file}")
  endif()
endforeach()
# The programs find their libraries beside them, wherever the folder lies.
foreach(program QebFixTool QEBWaiting)
  run("ldd ${program}" ldd "${prefix}/${program}")
  if(last_output MATCHES "not found")
    message(FATAL_ERROR "${program} misses libraries in ${prefix}:\n${last_output}")
  endif()
endforeach()

set(host "${home}/host")
run("configuring the host" ${CMAKE_COMMAND} -S "${QEB_HOST_SOURCE}" -B "${host}"
  "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${QEB_CXX}" -DCMAKE_BUILD_TYPE=
  "-DCMAKE_CXX_FLAGS=-Wall -Wextra ${QEB_HOST_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${QEB_HOST_FLAGS}")
run("building the host" ${CMAKE_COMMAND} --build "${host}")
if(last_output MATCHES "warning")
  message(FATAL_ERROR "the host builds with warnings:\n${last_output}")
endif()

set(out "${home}/out")
file(MAKE_DIRECTORY "${out}")
set(pdf "${out}/库存表.pdf")
run("the host" "${host}/report_host" "${out}" "${pdf}")
run("pdftotext" pdftotext -layout "${pdf}" -)
foreach(text 品名 数量 螺丝 120 垫圈 45)
  if(NOT last_output MATCHES "${text}")
    message(FATAL_ERROR "the report's PDF lacks \"${text}\":\n${last_output}")
  endif()
endforeach()
# Heading and rows in their order, each row's figure beside its name.
if(NOT last_output MATCHES "品名 +数量.*螺丝 +120.*垫圈 +45")
  message(FATAL_ERROR "the report's rows are out of place:\n${last_output}")
endif()
message(STATUS "installed into ${prefix}; the host printed ${pdf}")
