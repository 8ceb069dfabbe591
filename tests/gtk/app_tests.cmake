# The application side of the GTK shell: unit tests of its pure parts, and smoke tests of the
# real thing (single instance, tray, notifications, opener, placement, exit) driven by a small
# program under tests/tools/with-desktop.sh, with stand-in D-Bus services written in Python.
pkg_check_modules(PRAVELA_GTK_APP_TEST_DEPS REQUIRED IMPORTED_TARGET gtk+-3.0 dbusmenu-glib-0.4)

# The Python that the stand-in services need (GObject introspection); Debian's own.
set(PRAVELA_TEST_PYTHON "/usr/bin/python3" CACHE FILEPATH "Python 3 with the gi module")

set(app_dir "${CMAKE_CURRENT_SOURCE_DIR}/app")

add_executable(pravela_gtk_app_unit_tests "${app_dir}/placement_file_test.cpp"
                                          "${app_dir}/images_test.cpp")
target_include_directories(pravela_gtk_app_unit_tests PRIVATE
                           "${CMAKE_SOURCE_DIR}/lib/shell/gtk")
target_link_libraries(pravela_gtk_app_unit_tests PRIVATE pravela_test_texts pravela_shell_gtk
                      PkgConfig::PRAVELA_GTK_APP_TEST_DEPS GTest::gtest_main)
pravela_warnings(pravela_gtk_app_unit_tests)
gtest_discover_tests(pravela_gtk_app_unit_tests PROPERTIES LABELS "gtk;unit")

add_executable(pravela_gtk_app_driver "${app_dir}/driver.cpp")
target_link_libraries(pravela_gtk_app_driver PRIVATE pravela_test_texts pravela_shell_gtk
                      nlohmann_json::nlohmann_json)
pravela_warnings(pravela_gtk_app_driver)
# The shell looks for its web-process extension next to the executable.
pravela_copy_web_extension(pravela_gtk_app_driver)

set(with_desktop "${CMAKE_SOURCE_DIR}/tests/tools/with-desktop.sh")
# One private desktop per group, so that groups never see each other's services. Each group is
# a test class of one file: GROUP:FILE.
foreach(group_file SingleInstance:single_instance Tray:tray Notification:notification
                   Opener:opener Lifecycle:lifecycle Placement:window_placement)
  string(REPLACE ":" ";" group_file "${group_file}")
  list(GET group_file 0 group)
  list(GET group_file 1 file)
  add_test(NAME gtk_app_${group}
           COMMAND "${with_desktop}" "${PRAVELA_TEST_PYTHON}" "${app_dir}/${file}_test.py"
                   ${group}Tests)
  set_tests_properties(gtk_app_${group} PROPERTIES
    LABELS gtk TIMEOUT 180
    ENVIRONMENT "PRAVELA_APP_DRIVER=$<TARGET_FILE:pravela_gtk_app_driver>")
endforeach()
add_test(NAME gtk_app_NoBus
         COMMAND "${with_desktop}" --no-bus "${PRAVELA_TEST_PYTHON}"
                 "${app_dir}/single_instance_test.py" NoBusTests)
set_tests_properties(gtk_app_NoBus PROPERTIES
  LABELS gtk TIMEOUT 120
  ENVIRONMENT "PRAVELA_APP_DRIVER=$<TARGET_FILE:pravela_gtk_app_driver>")
