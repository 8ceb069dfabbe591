# Installation (`cmake --install`) and the Debian package (`cpack -G DEB`).
#
# Each build installs as its own application, under its own identifier: the program, a desktop
# entry <identifier>.desktop that takes pravela: links, the icons in the hicolor theme, AppStream
# metadata and a manual page. The package holds the product build only.
include(PravelaFlavour)

set(PRAVELA_RELEASE_DATE "2026-12-15" CACHE STRING "Release date of this version (YYYY-MM-DD)")
set(PRAVELA_PACKAGE_MAINTAINER "Pravela <desktop@${PRAVELA_PANEL_HOST}>"
    CACHE STRING "Maintainer field of the Debian package")

# The Windows executable's resource script, with this version and the icon's path filled in.
set(PRAVELA_ICON_ICO "${CMAKE_SOURCE_DIR}/icons/icon.ico")
set(PRAVELA_MANIFEST "${CMAKE_SOURCE_DIR}/packaging/windows/pravela-desktop.manifest")
configure_file("${CMAKE_SOURCE_DIR}/packaging/windows/pravela-desktop.rc.in"
               "${CMAKE_BINARY_DIR}/packaging/windows/pravela-desktop.rc" @ONLY)

if(PRAVELA_BUILD_WINDOWS)
  include(PravelaInstaller)
endif()
if(NOT PRAVELA_BUILD_GTK)
  return()
endif()

# The program looks for its web-process extension in <bin>/../lib/pravela-desktop/ (see
# find_extension_dir), so these two folders move together or not at all.
set(PRAVELA_INSTALL_BINDIR "bin")
set(PRAVELA_INSTALL_PRIVATE_LIBDIR "lib/pravela-desktop")
set(PRAVELA_INSTALL_DATADIR "share")

set(PRAVELA_SCHEME "pravela")
set(packaging_in "${CMAKE_SOURCE_DIR}/packaging/linux")
execute_process(COMMAND date -u -R -d "${PRAVELA_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE PRAVELA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

# Manual pages and the changelog are installed compressed, as Debian wants them.
function(pravela_gzip_file input output target)
  add_custom_command(OUTPUT "${output}"
                     COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh "${input}" "${output}"
                     DEPENDS "${input}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
endfunction()

set(icon_sizes 16 24 32 48 64 128 256)

set(install_flavours product sample)
set(install_hosts "${PRAVELA_PANEL_HOST}" "${PRAVELA_SAMPLE_PANEL_HOST}")
set(install_executables pravela-desktop pravela-desktop-sample)
set(install_names "Pravela" "Pravela (amostra)")
foreach(flavour host executable entry_name IN ZIP_LISTS install_flavours install_hosts
        install_executables install_names)
  if(NOT TARGET ${executable})
    continue()
  endif()
  pravela_derive_names("${host}" DERIVED)
  set(PRAVELA_IDENTIFIER "${DERIVED_IDENTIFIER}")
  set(PRAVELA_DESCRIPTION "${DERIVED_DESCRIPTION}")
  set(PRAVELA_PANEL "${host}")
  set(PRAVELA_EXECUTABLE "${executable}")
  string(TOUPPER "${executable}" PRAVELA_EXECUTABLE_UPPER)
  set(PRAVELA_ENTRY_NAME "${entry_name}")
  # The object path GApplication derives from the identifier, where the quit request goes.
  string(REPLACE "." "/" PRAVELA_OBJECT_PATH "/${PRAVELA_IDENTIFIER}")
  string(REPLACE "-" "_" PRAVELA_OBJECT_PATH "${PRAVELA_OBJECT_PATH}")

  set(out "${CMAKE_BINARY_DIR}/packaging/${flavour}")
  configure_file("${packaging_in}/desktop-entry.desktop.in" "${out}/${PRAVELA_IDENTIFIER}.desktop"
                 @ONLY)
  configure_file("${packaging_in}/metainfo.xml.in" "${out}/${PRAVELA_IDENTIFIER}.metainfo.xml"
                 @ONLY)
  configure_file("${packaging_in}/program.1.in" "${out}/${executable}.1" @ONLY)
  pravela_gzip_file("${out}/${executable}.1" "${out}/${executable}.1.gz" ${executable}_manual)

  install(TARGETS ${executable} RUNTIME DESTINATION "${PRAVELA_INSTALL_BINDIR}"
          COMPONENT ${flavour})
  install(FILES "${out}/${PRAVELA_IDENTIFIER}.desktop"
          DESTINATION "${PRAVELA_INSTALL_DATADIR}/applications" COMPONENT ${flavour})
  install(FILES "${out}/${PRAVELA_IDENTIFIER}.metainfo.xml"
          DESTINATION "${PRAVELA_INSTALL_DATADIR}/metainfo" COMPONENT ${flavour})
  install(FILES "${out}/${executable}.1.gz" DESTINATION "${PRAVELA_INSTALL_DATADIR}/man/man1"
          COMPONENT ${flavour})
  foreach(size IN LISTS icon_sizes)
    set(image "${CMAKE_SOURCE_DIR}/icons/app-${size}.png")
    if(size EQUAL 128)
      set(image "${CMAKE_SOURCE_DIR}/icons/128x128.png")
    endif()
    install(FILES "${image}" RENAME "${PRAVELA_IDENTIFIER}.png"
            DESTINATION "${PRAVELA_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            COMPONENT ${flavour})
  endforeach()
  install(FILES "${CMAKE_SOURCE_DIR}/icons/128x128@2x.png" RENAME "${PRAVELA_IDENTIFIER}.png"
          DESTINATION "${PRAVELA_INSTALL_DATADIR}/icons/hicolor/128x128@2/apps"
          COMPONENT ${flavour})
endforeach()

# One extension serves both builds.
install(TARGETS pravela-web-extension
        LIBRARY DESTINATION "${PRAVELA_INSTALL_PRIVATE_LIBDIR}/pravela-web-extension"
        COMPONENT extension)

# --- the Debian package --------------------------------------------------------------------
set(CPACK_PACKAGE_NAME "pravela-desktop")
pravela_derive_names("${PRAVELA_PANEL_HOST}" PRODUCT)
string(SUBSTRING "${PRAVELA_RELEASE_DATE}" 0 4 PRAVELA_RELEASE_YEAR)
set(doc_dir "${PRAVELA_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME}")
set(out "${CMAKE_BINARY_DIR}/packaging/product")
set(PRAVELA_PANEL "${PRAVELA_PANEL_HOST}")
configure_file("${packaging_in}/copyright.in" "${out}/copyright" @ONLY)
configure_file("${packaging_in}/changelog.in" "${out}/changelog" @ONLY)
pravela_gzip_file("${out}/changelog" "${out}/changelog.gz" pravela_package_changelog)
install(FILES "${out}/copyright" "${out}/changelog.gz" DESTINATION "${doc_dir}"
        COMPONENT product)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${PRAVELA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PRAVELA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PRODUCT_DESCRIPTION}")
# The extended description, in lines short enough for package managers.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Mostra o painel https://${PRAVELA_PANEL_HOST}/panel numa janela própria, com"
       "ícone na área de notificação, notificações do sistema e os links"
       "pravela://panel/.")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${PRAVELA_PANEL_HOST}")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the linked libraries: the web processes' sandbox, and gdbus for the entry's quit action.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, xdg-dbus-proxy, libglib2.0-bin")
# The spell checker's dictionaries (through enchant): without them nothing is marked.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-pt-br, hunspell-en-us")
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# One package of the product's files and the extension; the sample build stays out of it.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING "ALL_COMPONENTS_IN_ONE")
set(CPACK_COMPONENTS_ALL product extension)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/package")
include(CPack)
