# Installs mdb-reader into a folder of the build tree (once; later runs find
# it there and skip npm), then runs check.mjs on the shipped file.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DNODE=... -DNPM=... -DMDB=... -DCSV=... -P run_check.cmake
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK_DIR})
set(stamp ${WORK_DIR}/node_modules/.pelorin-installed)
if(NOT EXISTS ${stamp} OR ${SOURCE_DIR}/package.json IS_NEWER_THAN ${stamp})
  configure_file(${SOURCE_DIR}/package.json ${WORK_DIR}/package.json COPYONLY)
  execute_process(
    COMMAND ${NPM} install --no-audit --no-fund --loglevel=error --cache ${WORK_DIR}/npm-cache
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "npm install of mdb-reader failed (${rc})")
  endif()
  file(TOUCH ${stamp})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PELORIN_NODE_MODULES=${WORK_DIR} ${NODE} ${SOURCE_DIR}/check.mjs ${MDB} ${CSV}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mdb-reader does not read chemical.mdb as elements.csv has it")
endif()
