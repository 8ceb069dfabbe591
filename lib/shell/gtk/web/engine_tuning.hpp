#pragma once

#include <webkit2/webkit2.h>

namespace pravela::shell::gtk {

// How the display renders GL, as the EGL driver reports it for the display's device.
enum class GlRendering { Hardware, Software, Unknown };

// Asked once per process; the answer does not change while the display stays open.
GlRendering display_gl_rendering();

// Settings of every principal view that depend on the machine, not on the pages: under
// software GL the web process composites without acceleration.
void tune_engine_settings(WebKitSettings* settings);

}  // namespace pravela::shell::gtk
