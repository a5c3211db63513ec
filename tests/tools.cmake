# Included from tests/CMakeLists.txt.
# The time converter and the mini timer: their arithmetic, and both windows on the offscreen
# platform.
kronwel_test(test_timecalc unit/test_timecalc.cpp)
target_link_libraries(test_timecalc PRIVATE kw_tools)
kronwel_test(test_minitimer unit/test_minitimer.cpp)
target_link_libraries(test_minitimer PRIVATE kw_tools)
kronwel_qtest(test_tools widget/test_tools.cpp)
