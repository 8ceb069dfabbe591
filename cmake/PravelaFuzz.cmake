# The fuzzing build (PRAVELA_FUZZ): every library instrumented for libFuzzer's coverage and run
# under AddressSanitizer and UndefinedBehaviorSanitizer; the fuzz targets live in tests/fuzz.
# Its own build folder, configured with clang: tests/fuzz/run.sh does it all.
if(NOT PRAVELA_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
  message(FATAL_ERROR "PRAVELA_FUZZ needs clang 16 or later (libFuzzer); "
                      "configure with CC=clang-16 CXX=clang++-16")
endif()
if(PRAVELA_SANITIZE)
  message(FATAL_ERROR "PRAVELA_FUZZ already sanitizes; leave PRAVELA_SANITIZE off")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  # libstdc++ 12 offers std::expected only where __cpp_concepts says 202002; clang 16 to 18 have
  # what it needs (conditionally trivial special members) but still report 201907.
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L>"
                      "$<$<COMPILE_LANGUAGE:CXX>:-Wno-macro-redefined>")
endif()

# pravela_fuzz_target(<name> <source> [LIBS <libraries>...]): a libFuzzer executable.
function(pravela_fuzz_target name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} "${source}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  pravela_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY PRAVELA_FUZZ_TARGETS ${name})
endfunction()
