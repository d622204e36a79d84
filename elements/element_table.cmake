pelorin_add_test(element_table_test GTEST LABELS unit
  SOURCES element_table_test.cpp
  DEPS pelorin::elements pelorin::data)
