# Files of src/core, relative to this folder.
set(PRAVELA_CORE_SOURCES)
