pelorin_add_test(mdb_reader_test GTEST LABELS data
  SOURCES mdb_reader_test.cpp
  DEPS pelorin::data pelorin::core)
