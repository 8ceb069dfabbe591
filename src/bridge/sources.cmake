# Files of src/bridge, relative to this folder.
set(PRAVELA_BRIDGE_SOURCES
  badge_dot.cpp
  placeholders.cpp
)
