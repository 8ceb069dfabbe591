# Derives a build's site names from its panel host, exactly as the configuration rules say:
#   backoffice host  = "backoffice." + panel host
#   identifier       = the panel host's labels reversed, then "desktop" (a.b.c -> c.b.a.desktop)
#   description      = "O app de desktop da Pravela: o painel de <host> numa janela própria"
function(pravela_derive_names panel_host out_prefix)
  string(REPLACE "." ";" labels "${panel_host}")
  list(REVERSE labels)
  list(APPEND labels "desktop")
  list(JOIN labels "." identifier)
  set(${out_prefix}_BACKOFFICE "backoffice.${panel_host}" PARENT_SCOPE)
  set(${out_prefix}_IDENTIFIER "${identifier}" PARENT_SCOPE)
  set(${out_prefix}_DESCRIPTION "O app de desktop da Pravela: o painel de ${panel_host} numa janela própria" PARENT_SCOPE)
endfunction()

# Generates the configuration header of one build into <binary>/config-<flavour>/ and makes an
# interface target pravela_config_<flavour> for it.
function(pravela_config_target flavour panel_host)
  pravela_derive_names("${panel_host}" DERIVED)
  set(PRAVELA_FLAVOUR "${flavour}")
  set(PRAVELA_PANEL "${panel_host}")
  set(PRAVELA_BACKOFFICE "${DERIVED_BACKOFFICE}")
  set(PRAVELA_IDENTIFIER "${DERIVED_IDENTIFIER}")
  set(PRAVELA_DESCRIPTION "${DERIVED_DESCRIPTION}")
  set(dir "${CMAKE_BINARY_DIR}/config-${flavour}")
  configure_file("${CMAKE_SOURCE_DIR}/src/config/config.hpp.in"
                 "${dir}/pravela/config/config.hpp" @ONLY)
  add_library(pravela_config_headers_${flavour} INTERFACE)
  target_include_directories(pravela_config_headers_${flavour} INTERFACE "${dir}")
endfunction()
