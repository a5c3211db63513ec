# Included from clock/CMakeLists.txt after kw_window is defined.

# What the alarm dialogs and the real-time dialog decide without a window.
add_library(kw_alarmedit STATIC alarms/u_alarmedit.cpp tools/u_realtoorv.cpp)
target_link_libraries(kw_alarmedit PUBLIC kw_schedule)
target_link_libraries(kw_window PUBLIC kw_alarmedit)

# The alarm list dialog, the alarm editor, the quick registration and the real-time dialog.
target_sources(kw_window PRIVATE
  window/f_coreform_alarms.cpp
  alarms/f_alarmdlg.cpp
  alarms/f_alarmsetupdlg.cpp
  alarms/f_alarmregdlg.cpp
  tools/f_realtoorvdlg.cpp
)
