# Files of src/navigation, relative to this folder.
set(PRAVELA_NAVIGATION_SOURCES)
