# Included from tests/CMakeLists.txt.
# The time converter and the mini timer: their arithmetic, and both windows on the offscreen
# platform.
kronwel_test(test_timecalc unit/test_timecalc.cpp)
target_link_libraries(test_timecalc PRIVATE kw_tools)
kronwel_test(test_minitimer unit/test_minitimer.cpp)
target_link_libraries(test_minitimer PRIVATE kw_tools)
kronwel_qtest(test_tools widget/test_tools.cpp)

# Both tools in the real program on Xvfb.
add_executable(test_tools_app integration/test_tools_app.cpp)
target_link_libraries(test_tools_app PRIVATE kw_platform_qt kw_test_support GTest::gtest)
set_target_properties(test_tools_app PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
add_dependencies(test_tools_app kronwel)
add_test(NAME test_tools_app COMMAND test_tools_app "$<TARGET_FILE:kronwel>")
set_tests_properties(test_tools_app PROPERTIES ENVIRONMENT "${KRONWEL_TEST_ENV}" TIMEOUT 120)
