# Included from tests/CMakeLists.txt.

# The alarm dialogs' rules without a window.
kronwel_test(test_alarmedit unit/test_alarmedit.cpp)
target_link_libraries(test_alarmedit PRIVATE kw_alarms)

# The alarm list dialog, the editor, the real-time dialog and the quick registration, driven
# with the mouse on the offscreen platform.
kronwel_qtest(test_alarmdlg widget/test_alarmdlg.cpp)
target_compile_definitions(test_alarmdlg PRIVATE KRONWEL_DATA="${CMAKE_SOURCE_DIR}/data")
