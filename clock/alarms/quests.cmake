# Included from clock/CMakeLists.txt after kw_window is defined.

# The quest time table's texts, panel and dial, without a window.
add_library(kw_questtable STATIC alarms/u_questtable.cpp)
target_link_libraries(kw_questtable PUBLIC kw_schedule Qt6::Gui)
target_link_libraries(kw_window PUBLIC kw_questtable)

target_sources(kw_window PRIVATE window/f_coreform_quests.cpp alarms/f_questtimetable.cpp)
