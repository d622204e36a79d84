# libFuzzer target for the formula weight; seeds in corpus/formula_fuzzer.
# The calculation's and the element table's sources are compiled in so that
# libFuzzer sees their coverage.
add_executable(formula_fuzzer
  ${CMAKE_CURRENT_LIST_DIR}/formula_fuzzer.cpp
  ${PROJECT_SOURCE_DIR}/calc/formula_weight.cpp
  ${PROJECT_SOURCE_DIR}/elements/element_table.cpp)
target_compile_options(formula_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(formula_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
target_include_directories(formula_fuzzer PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(formula_fuzzer PRIVATE pelorin::data pelorin::core Qt6::Core)
set_target_properties(formula_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
