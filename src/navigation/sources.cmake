# Files of src/navigation, relative to this folder.
set(PRAVELA_NAVIGATION_SOURCES
  backoffice_window.cpp
  download_hook.cpp
  hidden_pages.cpp
  link_classification.cpp
  page_title.cpp
  popup_windows.cpp
  routing_hooks.cpp
  show_in_main.cpp
  site_addresses.cpp
  titlebar_script.cpp
  window_switching.cpp
)
