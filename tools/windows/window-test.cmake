# Runs one window test program of the Windows build under Wine (ctest's
# command for it, tests/forms/CMakeLists.txt), on the platform PLATFORM
# (offscreen, or windows on an X display), without the test functions that
# tests/wine-excluded.txt lists as PROGRAM.function.
#   cmake -DPROGRAM=path/TestX.exe -DPLATFORM=offscreen -DEXCLUDED=tests/wine-excluded.txt -P window-test.cmake
# Wine hands no QT_* variable to Windows programs, so the platform goes on the
# command line.
cmake_minimum_required(VERSION 3.25)
get_filename_component(name ${PROGRAM} NAME_WE)
file(STRINGS ${EXCLUDED} excluded REGEX "^${name}\\.")
set(run "")
if(excluded)
  execute_process(COMMAND wine ${PROGRAM} -platform offscreen -functions
                  OUTPUT_VARIABLE listed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: its test functions cannot be listed")
  endif()
  string(REPLACE "\r" "" listed "${listed}")
  string(REGEX MATCHALL "[A-Za-z_0-9]+\\(\\)" functions "${listed}")
  foreach(f IN LISTS functions)
    string(REPLACE "()" "" f ${f})
    if(NOT "${name}.${f}" IN_LIST excluded)
      list(APPEND run ${f})
    endif()
  endforeach()
  if(NOT run)
    message(STATUS "${name}: every function is left out under Wine (tests/wine-excluded.txt)")
    return()
  endif()
endif()
# Under Wine the test's report reaches no console: it goes to a file, shown after.
set(report ${PROGRAM}.${PLATFORM}.txt)
file(REMOVE ${report})
execute_process(COMMAND wine ${PROGRAM} -platform ${PLATFORM} -o ${report},txt ${run} RESULT_VARIABLE status)
if(EXISTS ${report})
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${report})
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} failed under Wine on the ${PLATFORM} platform")
endif()
