# The web-view half of the GTK shell: windows, web views, hooks, downloads and the command
# channel's host side. Included by CMakeLists.txt beside this file.
set(PRAVELA_GTK_WEB_SOURCES
  "${CMAKE_CURRENT_LIST_DIR}/web/downloads.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web/overlay_icon.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web/page_calls.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web/page_scripts.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web/shell_commands.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web/view_signals.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web/web_environment.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web/window_handle.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web/window_signals.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web/windows.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/web/x11_time.cpp")
