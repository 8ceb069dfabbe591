// Under Xvfb the display renders GL in software (Mesa's swrast), as on a machine without a GPU:
// there the probe must say so and the principal views' settings must turn acceleration off.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "common/gobject_ptr.hpp"
#include "web/engine_tuning.hpp"

namespace pravela::shell::gtk {
namespace {

TEST(EngineTuning, SoftwareGlTurnsAccelerationOff) {
  ASSERT_EQ(display_gl_rendering(), GlRendering::Software)
      << "Xvfb renders through Mesa's software driver; the probe did not see it";
  auto settings = adopt_object(webkit_settings_new());
  ASSERT_NE(webkit_settings_get_hardware_acceleration_policy(settings.get()),
            WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  tune_engine_settings(settings.get());
  EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(settings.get()),
            WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace
}  // namespace pravela::shell::gtk

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
