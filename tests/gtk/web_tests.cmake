# The web side of the GTK shell: unit tests of its pure parts, and smoke tests of the real thing
# (WebKitGTK pages on loopback, the command channel, popups, navigation, downloads, the overlay
# icon, window events) in one driver that runs inside the real application, under
# tests/tools/with-desktop.sh. Each group runs in a desktop of its own.
pkg_check_modules(PRAVELA_GTK_WEB_TEST_DEPS REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1
                  gtk+-unix-print-3.0 libsoup-3.0 x11)

set(web_dir "${CMAKE_CURRENT_SOURCE_DIR}/web")

add_executable(pravela_gtk_web_unit_tests "${web_dir}/download_folder_test.cpp"
                                          "${web_dir}/placement_tracker_test.cpp"
                                          "${web_dir}/private_folders_test.cpp")
target_include_directories(pravela_gtk_web_unit_tests PRIVATE "${CMAKE_SOURCE_DIR}/lib/shell/gtk")
target_link_libraries(pravela_gtk_web_unit_tests PRIVATE pravela_test_texts pravela_shell_gtk
                      PkgConfig::PRAVELA_GTK_WEB_TEST_DEPS GTest::gtest_main)
pravela_warnings(pravela_gtk_web_unit_tests)
gtest_discover_tests(pravela_gtk_web_unit_tests PROPERTIES LABELS "gtk;unit")

add_executable(pravela_gtk_web_smoke
  "${web_dir}/harness.cpp"
  "${web_dir}/x11_icon.cpp"
  "${web_dir}/command_channel_test.cpp"
  "${web_dir}/context_menu_test.cpp"
  "${web_dir}/downloads_test.cpp"
  "${web_dir}/failure_page_test.cpp"
  "${web_dir}/dropped_files_test.cpp"
  "${web_dir}/navigation_test.cpp"
  "${web_dir}/overlay_icon_test.cpp"
  "${web_dir}/page_scripts_test.cpp"
  "${web_dir}/popups_test.cpp"
  "${web_dir}/visibility_test.cpp"
  "${web_dir}/window_events_test.cpp"
)
target_include_directories(pravela_gtk_web_smoke PRIVATE "${CMAKE_SOURCE_DIR}/lib/shell/gtk"
                                                   "${CMAKE_SOURCE_DIR}/tests/tools")
target_link_libraries(pravela_gtk_web_smoke PRIVATE pravela_test_texts pravela_shell_gtk
                      PkgConfig::PRAVELA_GTK_WEB_TEST_DEPS GTest::gtest nlohmann_json::nlohmann_json)
target_compile_definitions(pravela_gtk_web_smoke PRIVATE
                           PRAVELA_TEST_ICON="${CMAKE_SOURCE_DIR}/icons/app-256.png")
pravela_warnings(pravela_gtk_web_smoke)
pravela_copy_web_extension(pravela_gtk_web_smoke)

foreach(group PageScripts CommandChannel Popups Navigation Visibility DroppedFiles Downloads
              OverlayIcon WindowEvents Placement Handles FailurePage)
  add_test(NAME gtk_web_${group}
           COMMAND "${CMAKE_SOURCE_DIR}/tests/tools/with-desktop.sh"
                   "$<TARGET_FILE:pravela_gtk_web_smoke>" "--gtest_filter=${group}.*")
  set_tests_properties(gtk_web_${group} PROPERTIES LABELS gtk TIMEOUT 120)
endforeach()

# The context menu reads the same under an English and a Portuguese locale.
foreach(locale en_US.UTF-8 pt_BR.UTF-8)
  add_test(NAME gtk_web_ContextMenu_${locale}
           COMMAND "${CMAKE_SOURCE_DIR}/tests/tools/with-locale.sh" "${locale}"
                   "${CMAKE_SOURCE_DIR}/tests/tools/with-desktop.sh"
                   "$<TARGET_FILE:pravela_gtk_web_smoke>" "--gtest_filter=ContextMenu.*")
  set_tests_properties(gtk_web_ContextMenu_${locale} PROPERTIES LABELS gtk TIMEOUT 120)
endforeach()

# Without its web-process extension the shell refuses to start, and says why.
add_test(NAME gtk_web_MissingExtension
         COMMAND "${CMAKE_SOURCE_DIR}/tests/tools/with-desktop.sh" sh -c
                 "cp \"$0\" \"$WITH_DESKTOP_DIR/alone\" && \"$WITH_DESKTOP_DIR/alone\""
                 "$<TARGET_FILE:pravela_gtk_web_smoke>")
set_tests_properties(gtk_web_MissingExtension PROPERTIES
  LABELS gtk TIMEOUT 60
  PASS_REGULAR_EXPRESSION "the web-process extension libpravela-web-extension.so is missing")

# How WebKit is set up for the display's GL: under Xvfb, software rendering.
add_executable(pravela_gtk_engine_tuning_test "${web_dir}/engine_tuning_test.cpp")
target_include_directories(pravela_gtk_engine_tuning_test PRIVATE
                           "${CMAKE_SOURCE_DIR}/lib/shell/gtk")
target_link_libraries(pravela_gtk_engine_tuning_test PRIVATE pravela_test_texts pravela_shell_gtk
                      PkgConfig::PRAVELA_GTK_WEB_TEST_DEPS GTest::gtest)
pravela_warnings(pravela_gtk_engine_tuning_test)
add_test(NAME gtk_web_EngineTuning
         COMMAND "${CMAKE_SOURCE_DIR}/tests/tools/with-desktop.sh" --no-wm
                 "$<TARGET_FILE:pravela_gtk_engine_tuning_test>")
set_tests_properties(gtk_web_EngineTuning PROPERTIES LABELS gtk TIMEOUT 60)
