# The web-view half of the GTK shell: windows, web views, hooks, downloads and the command
# channel's host side. Included by CMakeLists.txt beside this file.
set(PRAVELA_GTK_WEB_SOURCES
  "${CMAKE_CURRENT_LIST_DIR}/downloads.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/engine_tuning.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/overlay_icon.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/page_calls.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/page_scripts.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/shell_commands.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/view_signals.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web_environment.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/window_handle.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/window_signals.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/windows.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/x11_time.cpp")
