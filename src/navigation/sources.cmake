# Files of src/navigation, relative to this folder.
set(PRAVELA_NAVIGATION_SOURCES
  hidden_pages.cpp
  show_in_main.cpp
  site_addresses.cpp
  titlebar_script.cpp
  window_switching.cpp
)
