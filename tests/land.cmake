# Included from tests/CMakeLists.txt: the land-use deadline manager and the manual clock
# adjustment.
kronwel_test(test_landlist unit/test_landlist.cpp)
target_link_libraries(test_landlist PRIVATE kw_tools)
kronwel_test(test_timeadjust unit/test_timeadjust.cpp)
target_link_libraries(test_timeadjust PRIVATE kw_tools)

# Set by hand, sent to the real orvclockd, read back by another clock.
kronwel_test(test_timeadjust_orvclockd integration/test_timeadjust_orvclockd.cpp)
target_link_libraries(test_timeadjust_orvclockd PRIVATE kw_tools)
target_compile_definitions(test_timeadjust_orvclockd PRIVATE ORVCLOCKD="$<TARGET_FILE:orvclockd>")
add_dependencies(test_timeadjust_orvclockd orvclockd)

kronwel_qtest(test_housedialogs widget/test_housedialogs.cpp)
kronwel_qtest(test_timeadjustdlg widget/test_timeadjustdlg.cpp)
# The shipped skin's panel picture behind the dialogs in the screenshots.
target_compile_definitions(test_housedialogs PRIVATE KRONWEL_DATA="${CMAKE_SOURCE_DIR}/data")
target_compile_definitions(test_timeadjustdlg PRIVATE KRONWEL_DATA="${CMAKE_SOURCE_DIR}/data")
