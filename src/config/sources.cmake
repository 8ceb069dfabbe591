# Files of src/config, relative to this folder.
set(PRAVELA_CONFIG_SOURCES)
list(APPEND PRAVELA_CONFIG_SOURCES permission_table.cpp permission_table.hpp)
