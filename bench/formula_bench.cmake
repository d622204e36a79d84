# Formulas a second against the shipped chemical.mdb (or $PELORIN_CHEMICAL_MDB).
add_executable(formula_bench ${CMAKE_CURRENT_LIST_DIR}/formula_bench.cpp)
target_link_libraries(formula_bench PRIVATE pelorin::calc benchmark::benchmark)
target_compile_definitions(formula_bench PRIVATE PELORIN_BINARY_DIR="${CMAKE_BINARY_DIR}")
if(TARGET chemical_mdb)
  add_dependencies(formula_bench chemical_mdb)
endif()
