# What the Windows build (PRAVELA_BUILD_WINDOWS) takes from outside the tree, as targets named
# like the Linux build's, so that lib/, src/ and tests/ link the same names on both:
#   nlohmann_json::nlohmann_json  the JSON headers
#   pravela_icu_headers           ICU's C headers only: the program loads Windows' own ICU at run
#                                 time (lib/url/src/icu_windows.cpp), so nothing links ICU
#   pravela_webview2              the web view's SDK headers and its loader, WebView2Loader.dll
#                                 (PRAVELA_WEBVIEW2_LOADER_DLL, shipped beside the executable)
#   GTest::gtest, GTest::gtest_main, GTest::gmock  the target's, or built from source for it
#   ZLIB::ZLIB                    mingw-w64's static zlib
# When cross-building on Debian, the JSON and ICU headers are copies of the host's: pointing the
# compiler at /usr/include would bring glibc's headers along with them.
if(NOT WIN32)
  message(FATAL_ERROR "PRAVELA_BUILD_WINDOWS needs a Windows target: configure with "
                      "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake")
endif()

set(PRAVELA_WEBVIEW2_VERSION "1.0.4314.35" CACHE STRING "Version of the NuGet package Microsoft.Web.WebView2")
set(PRAVELA_HOST_INCLUDE_DIR "/usr/include" CACHE PATH
    "Where the build machine keeps nlohmann/ and unicode/ when the target has neither")
set(windows_deps "${CMAKE_BINARY_DIR}/windows-deps")

# A header folder of the host, copied beside the build so it can be searched alone.
function(pravela_copy_host_headers folder)
  if(NOT EXISTS "${PRAVELA_HOST_INCLUDE_DIR}/${folder}")
    message(FATAL_ERROR "${PRAVELA_HOST_INCLUDE_DIR}/${folder} is missing: install the "
                        "package that has it (tools/packages.txt) or set PRAVELA_HOST_INCLUDE_DIR")
  endif()
  file(COPY "${PRAVELA_HOST_INCLUDE_DIR}/${folder}" DESTINATION "${windows_deps}/include")
endfunction()

find_package(nlohmann_json 3 QUIET)
if(NOT nlohmann_json_FOUND)
  pravela_copy_host_headers(nlohmann)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
                             "${windows_deps}/include")
endif()

# Windows' icu.dll exports ICU's C functions without the version suffix.
find_path(PRAVELA_ICU_INCLUDE_DIR unicode/uidna.h)
if(NOT PRAVELA_ICU_INCLUDE_DIR)
  pravela_copy_host_headers(unicode)
  set(PRAVELA_ICU_INCLUDE_DIR "${windows_deps}/include" CACHE PATH "" FORCE)
endif()
add_library(pravela_icu_headers INTERFACE)
target_include_directories(pravela_icu_headers SYSTEM INTERFACE "${PRAVELA_ICU_INCLUDE_DIR}")
target_compile_definitions(pravela_icu_headers INTERFACE U_DISABLE_RENAMING=1
                           U_SHOW_CPLUSPLUS_API=0)

# The web view's SDK comes from NuGet; tools/windows/fetch-webview2.sh keeps the package in a
# cache folder, so only the first configure on a machine needs the network and dotnet.
set(webview2_dir "${windows_deps}/webview2")
if(NOT EXISTS "${webview2_dir}/version")
  set(fetched "")
else()
  file(READ "${webview2_dir}/version" fetched)
  string(STRIP "${fetched}" fetched)
endif()
if(NOT fetched STREQUAL PRAVELA_WEBVIEW2_VERSION)
  execute_process(COMMAND "${CMAKE_SOURCE_DIR}/tools/windows/fetch-webview2.sh" "${webview2_dir}"
                          "${PRAVELA_WEBVIEW2_VERSION}"
                  RESULT_VARIABLE fetch_status)
  if(NOT fetch_status EQUAL 0)
    message(FATAL_ERROR "Could not fetch Microsoft.Web.WebView2 ${PRAVELA_WEBVIEW2_VERSION} "
                        "from NuGet (tools/windows/fetch-webview2.sh)")
  endif()
endif()
set(PRAVELA_WEBVIEW2_LOADER_DLL "${webview2_dir}/x64/WebView2Loader.dll")
add_library(pravela_webview2_loader SHARED IMPORTED)
# GNU ld links against a DLL directly; no import library needed.
set_target_properties(pravela_webview2_loader PROPERTIES
                      IMPORTED_LOCATION "${PRAVELA_WEBVIEW2_LOADER_DLL}"
                      IMPORTED_IMPLIB "${PRAVELA_WEBVIEW2_LOADER_DLL}")
add_library(pravela_webview2 INTERFACE)
target_include_directories(pravela_webview2 SYSTEM INTERFACE "${webview2_dir}/include")
target_link_libraries(pravela_webview2 INTERFACE pravela_webview2_loader)

# GoogleTest: the target's own where it has one (MSYS2 on Windows), else built for the target
# from Debian's source package (googletest).
if(PRAVELA_BUILD_TESTS)
  find_package(GTest QUIET)
endif()
if(PRAVELA_BUILD_TESTS AND NOT GTest_FOUND)
  set(PRAVELA_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest's sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${PRAVELA_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest"
                   EXCLUDE_FROM_ALL SYSTEM)
endif()

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
enable_language(RC)

# Cross-built programs, the build's own steps and the tests alike, run under Wine in a prefix
# of this build's own.
if(CMAKE_CROSSCOMPILING)
  set(PRAVELA_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH
      "The Wine prefix the Windows build runs its programs and tests in")
  # Wine has no ICU: the tests' prefix gets the icu.dll of tools/windows/build-icu.sh in its
  # System32, where Windows keeps its own.
  set(PRAVELA_TEST_ICU_DLL "" CACHE FILEPATH
      "The icu.dll the tests run with under Wine (tools/windows/build-icu.sh prints its path)")
  set(system_dlls "")
  if(PRAVELA_TEST_ICU_DLL)
    set(system_dlls --system-dll "${PRAVELA_TEST_ICU_DLL}")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tools/windows/wine-run.sh"
      "${PRAVELA_WINE_PREFIX}" ${system_dlls} --)
endif()
