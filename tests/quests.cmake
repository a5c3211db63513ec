# Included from tests/CMakeLists.txt.

# The schedule entries, the quest table's texts and panel, and its dial's pixels.
kronwel_facetest(test_questtable unit/test_questtable.cpp)
target_link_libraries(test_questtable PRIVATE kw_alarms)

# The window: list, tabs, panel, registration buttons, position and row in kronwel.ini.
kronwel_qtest(test_questtimetable widget/test_questtimetable.cpp)
