# The application side of the GTK shell: GtkApplication and the single-instance guard, the
# facilities (deep links, window placement, opener, notifications), the tray and the loop.
set(PRAVELA_GTK_APP_SOURCES
  "${CMAKE_CURRENT_LIST_DIR}/application.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/deep_links.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/glib_ui_thread.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/gtk_app.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/gtk_shell.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/images.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/notifications.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/opener.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/placement_file.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/status_notifier.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/tray_menu.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/window_placement.cpp")
