# A build tool on CSV files each with one fault: each run must fail, name
# the line and say what is wrong, and leave nothing behind.
#   cmake -DTOOL=... -DWORK_DIR=... -DCASES=... -P bad_csv_check.cmake
# CASES sets `cases`, entries "name|file contents|part of the message", and
# may set `leading_args`: files the tool reads before the CSV, which it
# writes into WORK_DIR. The tool is run as TOOL <leading_args> <csv> <output>.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(leading_args "")
include(${CASES})
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 contents)
  list(GET parts 2 expected)
  string(REPLACE "\\n" "\n" contents "${contents}")
  string(REPLACE "\\r" "\r" contents "${contents}")
  string(REPLACE " " "_" file "${name}")
  file(WRITE ${WORK_DIR}/${file}.csv "${contents}")
  execute_process(COMMAND ${TOOL} ${leading_args} ${WORK_DIR}/${file}.csv ${WORK_DIR}/${file}.out
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  string(FIND "${err}" "${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1 OR EXISTS ${WORK_DIR}/${file}.out)
    list(APPEND failures "${name}: exit ${rc}, said \"${err}\", wanted \"${expected}\"")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
