#include "web/engine_tuning.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gdk/gdkx.h>

#include <string_view>

namespace pravela::shell::gtk {
namespace {

bool has_extension(const char* list, std::string_view wanted) {
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    std::size_t end = rest.find(' ');
    if (rest.substr(0, end) == wanted) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

GlRendering probe_display() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return GlRendering::Unknown;
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!has_extension(client, "EGL_EXT_platform_x11") ||
      !has_extension(client, "EGL_EXT_device_query")) {
    return GlRendering::Unknown;
  }
  auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  auto display_attrib = reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(
      eglGetProcAddress("eglQueryDisplayAttribEXT"));
  auto device_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
      eglGetProcAddress("eglQueryDeviceStringEXT"));
  if (get_display == nullptr || display_attrib == nullptr || device_string == nullptr) {
    return GlRendering::Unknown;
  }
  EGLDisplay egl =
      get_display(EGL_PLATFORM_X11_EXT, gdk_x11_display_get_xdisplay(display), nullptr);
  if (egl == EGL_NO_DISPLAY || eglInitialize(egl, nullptr, nullptr) == EGL_FALSE) {
    return GlRendering::Unknown;
  }
  // Never terminated: the driver hands WebKit this same display for the same X connection,
  // and terminating it would pull it from under WebKit's feet. WebKit loads the driver anyway.
  EGLAttrib device = 0;
  if (display_attrib(egl, EGL_DEVICE_EXT, &device) == EGL_FALSE || device == 0) {
    return GlRendering::Unknown;
  }
  const char* extensions = device_string(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS);
  return has_extension(extensions, "EGL_MESA_device_software") ? GlRendering::Software
                                                               : GlRendering::Hardware;
}

}  // namespace

GlRendering display_gl_rendering() {
  static const GlRendering rendering = probe_display();
  return rendering;
}

void tune_engine_settings(WebKitSettings* settings) {
  // Under software GL most of the web process's memory and much of its start-up go to the
  // accelerated compositor, and pages scroll and animate faster without it. With a GPU, or
  // when the driver does not say, WebKit's own policy stands.
  if (display_gl_rendering() == GlRendering::Software) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

}  // namespace pravela::shell::gtk
