pelorin_add_test(database_location_test LABELS ui
  SOURCES database_location_test.cpp
  DEPS pelorin::elements pelorin::data pelorin::dialogs pelorin::dialogs_testing pelorin::settings Qt6::Test)
