# Files of src/bridge, relative to this folder.
set(PRAVELA_BRIDGE_SOURCES
  badge_dot.cpp
  desktop_commands.cpp
  notify.cpp
  open_outside.cpp
  placeholders.cpp
  set_badge.cpp
)
