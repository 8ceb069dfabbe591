# Files of src/core, relative to this folder.
set(PRAVELA_CORE_SOURCES
  bridge_script.cpp
  deep_link_target.cpp
  deep_links.cpp
  initial_address.cpp
  main_window.cpp
  setup.cpp
  startup.cpp
  tray.cpp
  window_events.cpp
)
