# Included from clock/CMakeLists.txt after kw_window is defined.

# What the land manager and the manual clock adjustment decide without a window.
add_library(kw_land STATIC tools/u_landlist.cpp tools/u_timeadjust.cpp)
target_link_libraries(kw_land PUBLIC kw_engine)
target_link_libraries(kw_window PUBLIC kw_land)

target_sources(kw_window PRIVATE
  window/f_coreform_land.cpp
  tools/f_housemanager.cpp
  tools/f_houseeditdlg.cpp
  tools/f_housecoindlg.cpp
  tools/f_timeadjustdlg.cpp
)
