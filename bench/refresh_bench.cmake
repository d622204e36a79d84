# Refresh of the element table and the find + read path of DataControl.
add_executable(refresh_bench ${CMAKE_CURRENT_LIST_DIR}/refresh_bench.cpp)
target_link_libraries(refresh_bench PRIVATE pelorin::data benchmark::benchmark)
target_compile_definitions(refresh_bench PRIVATE
  PELORIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PELORIN_BINARY_DIR="${CMAKE_BINARY_DIR}")
if(TARGET chemical_mdb)
  add_dependencies(refresh_bench chemical_mdb)
endif()
