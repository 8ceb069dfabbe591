# The Windows installer (packaging/windows/installer.nsi) of the product build, made with NSIS's
# makensis into <build>/packaging/windows/pravela-desktop-<version>-setup.exe.
find_program(PRAVELA_MAKENSIS makensis)
if(NOT PRAVELA_MAKENSIS)
  message(WARNING "makensis (NSIS) not found: the Windows installer is not built")
  return()
endif()

pravela_derive_names("${PRAVELA_PANEL_HOST}" INSTALLER)

# The installer ships a copy of the executable without its debug information, which is most of
# its size. The symbols stay beside the build in pravela-desktop.debug, which the shipped copy
# names (.gnu_debuglink), so a debugger given the build's folder finds them for a shipped crash.
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "objcopy is missing: it takes the debug information out of the installer")
endif()
set(installer_dir "${CMAKE_BINARY_DIR}/packaging/windows")
set(PRAVELA_INSTALLER_PROGRAM "${installer_dir}/pravela-desktop.exe")
set(PRAVELA_PROGRAM_SYMBOLS "${installer_dir}/pravela-desktop.debug")
add_custom_command(
  OUTPUT "${PRAVELA_INSTALLER_PROGRAM}" "${PRAVELA_PROGRAM_SYMBOLS}"
  COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:pravela-desktop>"
          "${PRAVELA_PROGRAM_SYMBOLS}"
  COMMAND "${CMAKE_OBJCOPY}" --strip-all "--add-gnu-debuglink=${PRAVELA_PROGRAM_SYMBOLS}"
          "$<TARGET_FILE:pravela-desktop>" "${PRAVELA_INSTALLER_PROGRAM}"
  DEPENDS pravela-desktop
  COMMENT "Taking the debug information out of the installer's executable"
  VERBATIM)
set(PRAVELA_INSTALLER "${installer_dir}/pravela-desktop-${PROJECT_VERSION}-setup.exe")
set(script "${CMAKE_SOURCE_DIR}/packaging/windows/installer.nsi")
add_custom_command(
  OUTPUT "${PRAVELA_INSTALLER}"
  COMMAND "${PRAVELA_MAKENSIS}" -V2 -WX "-DVERSION=${PROJECT_VERSION}"
          "-DIDENTIFIER=${INSTALLER_IDENTIFIER}" "-DPROGRAM=${PRAVELA_INSTALLER_PROGRAM}"
          "-DLOADER=${PRAVELA_WEBVIEW2_LOADER_DLL}" "-DICON=${CMAKE_SOURCE_DIR}/icons/icon.ico"
          "-DOUTFILE=${PRAVELA_INSTALLER}" "${script}"
  DEPENDS "${PRAVELA_INSTALLER_PROGRAM}" "${script}" "${CMAKE_SOURCE_DIR}/icons/icon.ico"
  COMMENT "Making the Windows installer"
  VERBATIM)
add_custom_target(pravela_installer ALL DEPENDS "${PRAVELA_INSTALLER}")
