# The Jet 4 writer, proved by reading its files back through libmdb.
pelorin_add_test(jet4_writer_test GTEST LABELS data
  SOURCES jet4_writer_test.cpp
  DEPS pelorin::data PkgConfig::LIBMDB Qt6::Core)
