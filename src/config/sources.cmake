# Files of src/config, relative to this folder.
set(PRAVELA_CONFIG_SOURCES)
