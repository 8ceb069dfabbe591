# pravela_permission_table(<target> <panel-host>)
# Compiles the capability sources (capabilities/) at build time into the permission table of
# the build whose panel site is <panel-host>, and adds it to <target>, which must carry
# src/config/permission_table.cpp. The generated source defines
#   shell::PermissionTable pravela::config::permission_table();
# declared in config/permission_table.hpp (also reachable as pravela/config/permission_table.hpp).
#
# The compiler is a small host program on the URL library, so every URL pattern is checked by
# the same parser that matches it at run time, and a bad source fails the build.

# The program's own host commands, each with an allow- and a deny- permission, are those of the
# desktop command table (src/bridge/desktop_commands.hpp), which the compiler reads itself.
# The enabled capabilities, one source file each.
set(PRAVELA_CAPABILITY_SOURCES
    "${CMAKE_SOURCE_DIR}/capabilities/backoffice"
    "${CMAKE_SOURCE_DIR}/capabilities/panel")

function(pravela_capability_compiler_targets)
  if(TARGET pravela_capability_compiler)
    return()
  endif()
  set(dir "${CMAKE_SOURCE_DIR}/src/config/compiler")
  add_library(pravela_capabilities STATIC "${dir}/capabilities.cpp" "${dir}/capabilities.hpp")
  target_include_directories(pravela_capabilities PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(pravela_capabilities PUBLIC pravela_shell pravela_url
                        PRIVATE nlohmann_json::nlohmann_json)
  pravela_warnings(pravela_capabilities)

  add_executable(pravela_capability_compiler "${dir}/main.cpp")
  target_link_libraries(pravela_capability_compiler PRIVATE pravela_capabilities)
  pravela_warnings(pravela_capability_compiler)
endfunction()

function(pravela_permission_table target panel_host)
  pravela_capability_compiler_targets()
  pravela_derive_names("${panel_host}" DERIVED)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/permission-table-${target}")
  set(out "${out_dir}/permission_table_data.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
    COMMAND pravela_capability_compiler --panel-host "${panel_host}"
            --backoffice-host "${DERIVED_BACKOFFICE}" --output "${out}"
            ${PRAVELA_CAPABILITY_SOURCES}
    DEPENDS pravela_capability_compiler ${PRAVELA_CAPABILITY_SOURCES}
    COMMENT "Compiling the capabilities for ${panel_host}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")

  # The header under the name the rest of the program includes it by.
  file(CONFIGURE OUTPUT "${out_dir}/include/pravela/config/permission_table.hpp"
       CONTENT "// Generated; the header lives in src/config.\n#pragma once\n#include \"config/permission_table.hpp\"\n")
  target_include_directories(${target} PUBLIC "${out_dir}/include")
endfunction()
