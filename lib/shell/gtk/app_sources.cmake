# The application side of the GTK shell: GtkApplication and the single-instance guard, the
# facilities (deep links, window placement, opener, notifications), the tray and the loop.
set(PRAVELA_GTK_APP_SOURCES
  "${CMAKE_CURRENT_LIST_DIR}/app/application.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/app/deep_links.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/app/glib_ui_thread.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/app/gtk_app.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/app/gtk_shell.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/common/images.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/desktop/notifications.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/desktop/opener.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/desktop/placement_file.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/app/single_instance.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/desktop/status_notifier.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/desktop/tray_menu.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/desktop/window_placement.cpp")
