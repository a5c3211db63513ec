# Included from clock/CMakeLists.txt after kw_window is defined.
# When and how the clock announces alarms, chaos slots, land deadlines and maintenance,
# decided without a window.
add_library(kw_firing STATIC alarms/u_alarmcheck.cpp)
target_link_libraries(kw_firing PUBLIC kw_face)
# The popups that announce them, and the focus they give back.
add_library(kw_popups STATIC
  alarms/f_popupbase.cpp
  alarms/u_foreground.cpp
  alarms/f_alarmpopupdlg.cpp
  alarms/f_alarmprepopupdlg.cpp
  alarms/f_chaospopupdlg.cpp
  alarms/f_housepopupdlg.cpp
)
target_link_libraries(kw_popups PUBLIC kw_face Qt6::Widgets PRIVATE PkgConfig::XCB)
target_link_libraries(kw_window PUBLIC kw_firing kw_popups)
target_sources(kw_window PRIVATE window/f_coreform_firing.cpp)
