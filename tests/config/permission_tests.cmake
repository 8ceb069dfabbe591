# The compiled permission table of both builds, and the capability compiler's rules.
foreach(flavour product sample)
  add_executable(permission_table_test_${flavour} permission_table_test.cpp)
  target_link_libraries(permission_table_test_${flavour} PRIVATE pravela_config_${flavour}
                        pravela_shell pravela_url GTest::gtest_main)
  pravela_warnings(permission_table_test_${flavour})
  gtest_discover_tests(permission_table_test_${flavour} TEST_PREFIX "${flavour}."
                       PROPERTIES LABELS unit)
endforeach()

add_executable(capability_compiler_test capability_compiler_test.cpp)
target_link_libraries(capability_compiler_test PRIVATE pravela_capabilities GTest::gtest_main)
pravela_warnings(capability_compiler_test)
gtest_discover_tests(capability_compiler_test TEST_PREFIX "config." PROPERTIES LABELS unit)
