// One running instance per user and identifier. The first process registers the identifier on
// the session bus and receives the command lines of later launches; a later process hands its
// command line over and ends.
//
// GApplication's own forwarding has no time limit (a busy primary holds a second launch for as
// long as it is busy), so the hand-over is this shell's own D-Bus call with a 10 s limit; when
// the running instance cannot be reached in time the new process goes on as a separate one.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "app/application.hpp"
#include "common/gobject_ptr.hpp"
#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {

struct ForwardedLaunch {
  std::vector<std::string> argv;  // the program path first
  std::string cwd;
  std::string startup_id;  // the launcher's startup-notification id, when it gave one
};

// The parameters of a Forward call, of the type its interface declares ((aayaya{sv})), as a
// launch: byte strings are cut at their first NUL, and a startup id that is not a string is
// left out.
ForwardedLaunch read_launch(GVariant* parameters);

class SingleInstance {
 public:
  enum class Role {
    Primary,    // this process is the running instance
    Forwarded,  // another instance took the command line: end this process with status 0
    Separate,   // no session bus, or the running instance could not be reached: run alone
  };

  explicit SingleInstance(std::string identifier);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Registers as the one instance, or hands the command line over. On the main thread, before
  // the loop runs.
  Result<Role> claim(const std::vector<std::string>& argv);
  // Registers without claiming the identifier (no guard installed).
  Status start_alone();

  GtkApplication* application() const { return application_.get(); }
  // Null without a session bus.
  GDBusConnection* connection() const;
  // The session bus, or why there is none.
  Result<GDBusConnection*> bus() const;

  // UI thread: where forwarded command lines go (they arrive on the UI thread), and activations
  // through org.freedesktop.Application / org.gtk.Application, as launches of their own.
  void set_receiver(std::function<void(ForwardedLaunch)> receiver) {
    receiver_ = std::move(receiver);
  }

  // UI thread: a request to end the running instance, sent on the bus by the desktop entry's
  // quit action (desktops without a notification area have no tray menu to quit from).
  void set_quit_handler(std::function<void()> handler) { quit_handler_ = std::move(handler); }
  // The desktop entry's action that shows the window of the answers kept for sites.
  void set_site_settings_handler(std::function<void()> handler) {
    site_settings_handler_ = std::move(handler);
  }

  // At exit: gives up the identifier at once, so that a launch during shutdown starts anew.
  void release();

 private:
  Status start(GApplicationFlags flags);
  void deliver(ForwardedLaunch launch) noexcept;
  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar* path,
                             const gchar* interface, const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self) noexcept;

  std::string identifier_;
  std::string program_;  // this process's argv[0]: the program a launch without one names
  ApplicationHooks hooks_;
  GObjectPtr<GtkApplication> application_;
  guint registration_ = 0;
  GObjectPtr<GDBusConnection> exported_on_;
  std::function<void(ForwardedLaunch)> receiver_;
  std::function<void()> quit_handler_;
  std::function<void()> site_settings_handler_;
  bool primary_ = false;
  std::string bus_error_;  // why there is no session bus, when there is none
};

}  // namespace pravela::shell::gtk
