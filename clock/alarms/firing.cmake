# Included from clock/CMakeLists.txt after kw_window is defined.
target_sources(kw_window PRIVATE window/f_coreform_firing.cpp)
