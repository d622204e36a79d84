# make_chemical_mdb on CSV files each with one fault: each run must fail,
# name the line and say what is wrong, and leave no chemical.mdb behind.
#   cmake -DTOOL=... -DWORK_DIR=... -P bad_csv_check.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(good "ID,SYMBOL,WEIGHT\n1,H,1.008\n")
# name | file contents | part of the message
set(cases
  "header|ID,SYM,WEIGHT\n1,H,1.008\n|:1: the header must be ID,SYMBOL,WEIGHT"
  "fields|${good}2,He\n|:3: 2 fields"
  "extra|${good}2,He,4.0026,x\n|:3: 4 fields"
  "id|${good}x,He,4.0026\n|:3: ID \"x\""
  "idrange|${good}9999999999,He,4.0026\n|:3: ID \"9999999999\""
  "weight|${good}2,He,4.0O26\n|:3: WEIGHT \"4.0O26\""
  "exponent|${good}2,He,4e0\n|:3: WEIGHT \"4e0\""
  "blank|${good}\n2,He,4.0026\n|:3: 1 fields"
  "symbol|${good}2,,4.0026\n|:3: SYMBOL is empty"
  "spaced|${good}2, He,4.0026\n|:3: SYMBOL \" He\""
  "duplicate|${good}1,He,4.0026\n|:3: ID 1 appears twice"
  "crlf|ID,SYMBOL,WEIGHT\r\n1,H,1.008\r\n|:1: a carriage return"
  "empty||the file is empty"
  "norows|ID,SYMBOL,WEIGHT\n|no element rows")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 contents)
  list(GET parts 2 expected)
  string(REPLACE "\\n" "\n" contents "${contents}")
  string(REPLACE "\\r" "\r" contents "${contents}")
  file(WRITE ${WORK_DIR}/${name}.csv "${contents}")
  execute_process(COMMAND ${TOOL} ${WORK_DIR}/${name}.csv ${WORK_DIR}/${name}.mdb
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  string(FIND "${err}" "${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1 OR EXISTS ${WORK_DIR}/${name}.mdb)
    list(APPEND failures "${name}: exit ${rc}, said \"${err}\", wanted \"${expected}\"")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
