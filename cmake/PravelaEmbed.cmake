# pravela_embed(<target> NAMESPACE <ns> FILES <name> <path> [<name> <path> ...])
# Builds a static library <target> whose header <target>.hpp declares
#   std::optional<std::span<const unsigned char>> <ns>::find(std::string_view name);
# so the program carries its scripts, tables and images inside the binary.
set(PRAVELA_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/embed_generate.cmake")

function(pravela_embed target)
  cmake_parse_arguments(ARG "" "NAMESPACE" "FILES" ${ARGN})
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(names "")
  set(paths "")
  set(deps "")
  list(LENGTH ARG_FILES count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ARG_FILES ${i} name)
    list(GET ARG_FILES ${j} path)
    get_filename_component(path "${path}" ABSOLUTE)
    list(APPEND names "${name}")
    list(APPEND paths "${path}")
    list(APPEND deps "${path}")
  endforeach()
  string(REPLACE ";" "|" names_arg "${names}")
  string(REPLACE ";" "|" paths_arg "${paths}")
  add_custom_command(
    OUTPUT "${out_dir}/${target}.cpp" "${out_dir}/${target}.hpp"
    COMMAND ${CMAKE_COMMAND} -DOUT_DIR=${out_dir} -DTARGET=${target} -DNS=${ARG_NAMESPACE}
            "-DNAMES=${names_arg}" "-DPATHS=${paths_arg}" -P "${PRAVELA_EMBED_SCRIPT}"
    DEPENDS ${deps} "${PRAVELA_EMBED_SCRIPT}"
    COMMENT "Embedding resources into ${target}"
    VERBATIM)
  add_library(${target} STATIC "${out_dir}/${target}.cpp" "${out_dir}/${target}.hpp")
  target_include_directories(${target} PUBLIC "${out_dir}")
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
