# pelorin_add_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Makes the library pelorin_<name> with the alias pelorin::<name>; its folder
# is the include root, so code includes "platform/data/data_control.h" style
# paths relative to the project's top.
function(pelorin_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(pelorin_${name} STATIC ${ARG_SOURCES})
  add_library(pelorin::${name} ALIAS pelorin_${name})
  target_include_directories(pelorin_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(pelorin_${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(pelorin_${name} PROPERTIES AUTOMOC ON)
endfunction()

# pelorin_add_sealed_test(<name> COMMAND ... [LABELS ...] [TIMEOUT s] [ENVIRONMENT ...])
# Registers one test with CTest, run through cmake/sealed_run: each run has
# HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR of
# its own, fresh and removed afterwards, so no test sees the user's files or
# another test's. Every test of the project is registered here.
set(PELORIN_SEALED_RUN ${CMAKE_CURRENT_LIST_DIR}/sealed_run)
function(pelorin_add_sealed_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  add_test(NAME ${name} COMMAND ${PELORIN_SEALED_RUN} ${ARG_COMMAND})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "LC_ALL=C.UTF-8;${ARG_ENVIRONMENT}")
endfunction()

# pelorin_add_test(<name> SOURCES ... [DEPS ...] [LABELS ...] [ENVIRONMENT ...] [GTEST])
# One test program, registered with CTest under <name> with the given labels
# (unit: fast and self-contained; data; ui; bus; e2e; slow: long by design).
# GTEST links gtest_main; otherwise the program brings its own main (Qt Test
# or a GoogleTest main with a QApplication).
function(pelorin_add_test name)
  cmake_parse_arguments(ARG "GTEST" "TIMEOUT" "SOURCES;DEPS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(ARG_GTEST)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  target_compile_definitions(${name} PRIVATE
    PELORIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELORIN_BINARY_DIR="${CMAKE_BINARY_DIR}"
    PELORIN_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/platform/data/testdata")
  pelorin_add_sealed_test(${name} COMMAND $<TARGET_FILE:${name}>
    LABELS ${ARG_LABELS} TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}")
endfunction()
