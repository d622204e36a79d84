# chemical --weigh over generated formulas: lines a second and peak RSS.
add_executable(weigh_bench ${CMAKE_CURRENT_LIST_DIR}/weigh_bench.cpp)
target_link_libraries(weigh_bench PRIVATE Qt6::Core)
target_compile_definitions(weigh_bench PRIVATE PELORIN_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(weigh_bench chemical chemical_mdb)
