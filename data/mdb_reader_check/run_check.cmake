# Installs mdb-reader into a folder of the build tree (once; later runs find
# it there and skip npm), then runs check.mjs on the shipped file. The one
# install needs the npm registry: when it cannot be reached, the test says
# so and is counted as skipped (SKIP_REGULAR_EXPRESSION), rather than failing
# after npm's retries or at the test's deadline.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DNODE=... -DNPM=... -DMDB=... -DCSV=... -P run_check.cmake
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK_DIR})
set(stamp ${WORK_DIR}/node_modules/.pelorin-installed)
if(NOT EXISTS ${stamp} OR ${SOURCE_DIR}/package.json IS_NEWER_THAN ${stamp})
  execute_process(COMMAND ${NPM} config get registry OUTPUT_VARIABLE registry OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(
    COMMAND ${NPM} ping --fetch-retries=0 --fetch-timeout=20000 --loglevel=silent --cache ${WORK_DIR}/npm-cache
    RESULT_VARIABLE reached OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
  if(NOT reached EQUAL 0)
    message("SKIPPED: the npm registry ${registry} cannot be reached (npm ping: ${reached}); this test "
            "installs mdb-reader from it once, into ${WORK_DIR}, and so did not run")
    return()
  endif()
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
