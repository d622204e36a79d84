pelorin_add_test(data_control_test GTEST LABELS data
  SOURCES data_control_test.cpp
  DEPS pelorin::data)
