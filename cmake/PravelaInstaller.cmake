# The Windows installer (packaging/windows/installer.nsi) of the product build, made with NSIS's
# makensis into <build>/packaging/windows/pravela-desktop-<version>-setup.exe.
find_program(PRAVELA_MAKENSIS makensis)
if(NOT PRAVELA_MAKENSIS)
  message(WARNING "makensis (NSIS) not found: the Windows installer is not built")
  return()
endif()

pravela_derive_names("${PRAVELA_PANEL_HOST}" INSTALLER)
set(PRAVELA_INSTALLER
    "${CMAKE_BINARY_DIR}/packaging/windows/pravela-desktop-${PROJECT_VERSION}-setup.exe")
set(script "${CMAKE_SOURCE_DIR}/packaging/windows/installer.nsi")
add_custom_command(
  OUTPUT "${PRAVELA_INSTALLER}"
  COMMAND "${PRAVELA_MAKENSIS}" -V2 -WX "-DVERSION=${PROJECT_VERSION}"
          "-DIDENTIFIER=${INSTALLER_IDENTIFIER}" "-DPROGRAM=$<TARGET_FILE:pravela-desktop>"
          "-DLOADER=${PRAVELA_WEBVIEW2_LOADER_DLL}" "-DICON=${CMAKE_SOURCE_DIR}/icons/icon.ico"
          "-DOUTFILE=${PRAVELA_INSTALLER}" "${script}"
  DEPENDS pravela-desktop "${script}" "${CMAKE_SOURCE_DIR}/icons/icon.ico"
  COMMENT "Making the Windows installer"
  VERBATIM)
add_custom_target(pravela_installer ALL DEPENDS "${PRAVELA_INSTALLER}")
