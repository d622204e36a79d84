# libFuzzer target over DataControl::RefreshFromBytes; seeds in corpus/refresh_fuzzer.
# The control's own sources are compiled in here so that libFuzzer sees
# their coverage; libmdb itself is the system's library.
add_executable(refresh_fuzzer
  ${CMAKE_CURRENT_LIST_DIR}/refresh_fuzzer.cpp
  ${PROJECT_SOURCE_DIR}/platform/data/data_control.cpp
  ${PROJECT_SOURCE_DIR}/platform/data/mdb_reader.cpp
  ${PROJECT_SOURCE_DIR}/platform/data/page_file.cpp
  ${PROJECT_SOURCE_DIR}/platform/data/row_reader.cpp
  ${PROJECT_SOURCE_DIR}/platform/data/jet_text.cpp
  ${PROJECT_SOURCE_DIR}/platform/data/value_text.cpp)
target_compile_options(refresh_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(refresh_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
target_include_directories(refresh_fuzzer PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(refresh_fuzzer PRIVATE pelorin::core Qt6::Core PkgConfig::LIBMDB)
set_target_properties(refresh_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
