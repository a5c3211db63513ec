# Included from tests/CMakeLists.txt.
# The evaluation on a replaceable clock; it draws the land notice, so it runs offscreen.
kronwel_facetest(test_alarmcheck unit/test_alarmcheck.cpp)
target_link_libraries(test_alarmcheck PRIVATE kw_alarms)
# The popups, their timers stepped by hand.
kronwel_qtest(test_alarmpopups widget/test_alarmpopups.cpp)
# The real program on Xvfb: an alarm comes due, pops up and is heard.
add_executable(test_alarm_app integration/test_alarm_app.cpp)
target_link_libraries(test_alarm_app PRIVATE kw_platform_qt kw_test_support GTest::gtest)
set_target_properties(test_alarm_app PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
add_dependencies(test_alarm_app kronwel kronwel_data)
add_test(NAME test_alarm_app COMMAND test_alarm_app "$<TARGET_FILE:kronwel>")
set_tests_properties(test_alarm_app PROPERTIES ENVIRONMENT "${KRONWEL_TEST_ENV}" TIMEOUT 300)
