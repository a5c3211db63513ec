# Included from clock/CMakeLists.txt after kw_window is defined.
# The time converter's arithmetic and the mini timer without their windows.
add_library(kw_tools STATIC tools/u_timecalc.cpp tools/u_minitimer.cpp)
target_link_libraries(kw_tools PUBLIC kw_engine Qt6::Core)
target_link_libraries(kw_window PUBLIC kw_tools)
target_sources(kw_window PRIVATE window/f_coreform_tools.cpp tools/f_timecalc.cpp tools/f_timerform.cpp)
