# One keystroke of the test client over a private bus, against the real
# server the bus starts: object life, round trip, memory, cold start, Form1.
if(TARGET pelorin::automation_testing)
  add_executable(keystroke_bench ${CMAKE_CURRENT_LIST_DIR}/keystroke_bench.cpp)
  target_link_libraries(keystroke_bench PRIVATE
    pelorin::client pelorin::automation pelorin::automation_testing Qt6::DBus Qt6::Widgets Qt6::Test)
  target_compile_definitions(keystroke_bench PRIVATE PELORIN_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(keystroke_bench chemical)
endif()
