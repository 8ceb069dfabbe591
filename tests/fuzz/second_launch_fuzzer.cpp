// libFuzzer target for a second launch as the running instance receives it: the Forward call's
// parameters (argv, cwd, platform data with the startup id) read into a launch, then the GTK
// shell's deep-link component and the program, started on the fake shell, handle its command
// line. Bus messages reach the reader already checked against the interface's type, so the
// parameters are always of that type.
//
// The first byte picks the form of the rest: a serialized value (any bytes, made a valid value
// of the type the way the bus reader would), or texts separated by 0xFF (cwd, startup id, then
// the arguments). Invariants:
//  - texts come out as sent, cut at their first NUL; a startup id that is not a string is left
//    out;
//  - a command line is announced at most once, exactly when it carries a deep link, and the
//    announcement reads back as that one link;
//  - a command line without a deep link changes nothing on the shell; with one, the main window
//    loads a page on the panel's origin under the panel's path.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <glib.h>

#include "app/single_instance.hpp"
#include "common/gobject_ptr.hpp"
#include "core/deep_links.hpp"
#include "core/startup.hpp"
#include "fuzz_input.hpp"
#include "pravela/config/config.hpp"
#include "pravela/shell/plumbing/deep_links.hpp"
#include "pravela/shell/fake/fake_shell.hpp"

namespace pravela {
namespace {

using fuzz::check;

constexpr std::string_view kParametersType = "(aayaya{sv})";

struct World {
  shell::fake::FakeAppBuilder builder;
  url::Url panel = *url::parse(config::kPanelUrl);
  std::vector<std::string> payloads;
  std::optional<shell::DeepLinks> deep_links;

  World() {
    std::ostringstream errors;
    builder.set_command_line({"pravela-desktop"});
    check(core::run_application(builder, errors) == shell::fake::FakeApp::kStillRunning,
          "the program does not start on the fake", errors.str());
    deep_links.emplace(core::shell_config().deep_link_schemes,
                       std::vector<std::string>{"pravela-desktop"});
    deep_links->subscribe([this](shell::App& app, std::string_view payload) {
      payloads.emplace_back(payload);
      core::handle_deep_link_announcement(app, payload, panel);
    });
  }
  shell::fake::FakeApp& app() { return builder.app(); }
};

World& world() {
  static World* made = new World();  // kept for the process: the fuzzer never tears it down
  return *made;
}

std::string up_to_nul(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

GVariant* byte_string(std::string_view text, bool terminated) {
  std::string bytes(text);
  if (terminated) bytes.push_back('\0');
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
}

struct Sent {
  std::vector<std::string> argv;
  std::string cwd;
  std::string startup_id;
};

// Parameters built from texts, and what reading them must give.
shell::gtk::GVariantPtr parameters_from_texts(unsigned mode, std::string_view rest,
                                              Sent& expected) {
  const auto parts =
      fuzz::split_texts(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size(), 8);
  const std::string_view cwd = parts[0];
  const std::string_view startup_id = parts.size() > 1 ? parts[1] : std::string_view();
  const bool unterminated_first = (mode & 2) != 0;

  GVariantBuilder argv;
  g_variant_builder_init(&argv, G_VARIANT_TYPE("aay"));
  if ((mode & 4) != 0) {
    g_variant_builder_add_value(&argv, byte_string("pravela-desktop", true));
    expected.argv.emplace_back("pravela-desktop");
  }
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const bool terminated = !(unterminated_first && i == 2);
    g_variant_builder_add_value(&argv, byte_string(parts[i], terminated));
    // A byte string must end in NUL to be read at all.
    const bool readable = terminated || parts[i].ends_with('\0');
    expected.argv.push_back(readable ? up_to_nul(parts[i]) : std::string());
  }
  expected.cwd = up_to_nul(cwd);

  GVariantBuilder platform_data;
  g_variant_builder_init(&platform_data, G_VARIANT_TYPE("a{sv}"));
  const bool is_text =
      g_utf8_validate(startup_id.data(), static_cast<gssize>(startup_id.size()), nullptr) &&
      startup_id.find('\0') == std::string_view::npos;
  if ((mode & 8) != 0 || !is_text) {
    g_variant_builder_add(&platform_data, "{sv}", "desktop-startup-id",
                          byte_string(startup_id, true));
  } else if (!startup_id.empty()) {
    const std::string id(startup_id);
    g_variant_builder_add(&platform_data, "{sv}", "desktop-startup-id",
                          g_variant_new_string(id.c_str()));
    expected.startup_id = id;
  }
  g_variant_builder_add(&platform_data, "{sv}", "activation-token", g_variant_new_string("x"));
  return shell::gtk::sink_variant(g_variant_new("(@aay@ay@a{sv})", g_variant_builder_end(&argv),
                                                byte_string(cwd, true),
                                                g_variant_builder_end(&platform_data)));
}

shell::gtk::GVariantPtr parameters_from_bytes(std::string_view rest) {
  shell::gtk::GBytesPtr bytes(g_bytes_new(rest.data(), rest.size()));
  shell::gtk::GVariantPtr serialized = shell::gtk::sink_variant(
      g_variant_new_from_bytes(G_VARIANT_TYPE(kParametersType.data()), bytes.get(), FALSE));
  return shell::gtk::GVariantPtr(g_variant_get_normal_form(serialized.get()));
}

void check_launch(const shell::gtk::ForwardedLaunch& launch, const Sent& expected) {
  check(launch.argv.size() == expected.argv.size(), "argument count",
        std::to_string(launch.argv.size()), std::to_string(expected.argv.size()));
  for (std::size_t i = 0; i < launch.argv.size(); ++i) {
    check(launch.argv[i] == expected.argv[i], "argument", launch.argv[i], expected.argv[i]);
  }
  check(launch.cwd == expected.cwd, "cwd", launch.cwd, expected.cwd);
  check(launch.startup_id == expected.startup_id, "startup id", launch.startup_id,
        expected.startup_id);
}

void check_handled(World& w, const shell::gtk::ForwardedLaunch& launch) {
  shell::fake::FakeWindowState& main = *w.app().window(config::kMainWindowLabel);
  main.url = w.panel;
  w.app().clear_calls();
  w.payloads.clear();

  const bool announced = w.deep_links->handle_command_line(w.app(), launch.argv);

  check(w.payloads.size() == (announced ? 1U : 0U), "announcements for one command line",
        std::to_string(w.payloads.size()));
  if (!announced) {
    check(w.app().calls().empty(), "a command line without a deep link changed something",
          launch.argv.empty() ? "" : launch.argv.back());
    return;
  }
  check(launch.argv.size() == 2, "announced a command line of another length");
  const auto links = core::read_deep_link_announcement(w.payloads.front());
  const auto sent = url::parse(launch.argv[1]);
  check(sent.has_value() && links && links->size() == 1 && links->front().href() == sent->href(),
        "the announcement is not the link", w.payloads.front(), launch.argv[1]);
  check(sent->scheme() == config::kAppScheme, "announced another scheme", sent->href());
  if (!w.app().calls().empty()) {
    check(main.url.origin() == w.panel.origin(), "main left the panel's origin", main.url.href());
    const std::string path = main.url.pathname();
    check(path == "/panel" || path.starts_with("/panel/"), "main left the panel's path",
          main.url.href());
  }
}

}  // namespace
}  // namespace pravela

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pravela;
  if (size == 0) return 0;
  World& w = world();
  const unsigned mode = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  Sent expected;
  const bool from_bytes = (mode & 1) != 0;
  const shell::gtk::GVariantPtr parameters =
      from_bytes ? parameters_from_bytes(rest) : parameters_from_texts(mode, rest, expected);
  const shell::gtk::ForwardedLaunch launch = shell::gtk::read_launch(parameters.get());
  if (!from_bytes) check_launch(launch, expected);
  check(g_utf8_validate(launch.startup_id.data(), static_cast<gssize>(launch.startup_id.size()),
                        nullptr),
        "startup id is not UTF-8", launch.startup_id);
  check_handled(w, launch);
  return 0;
}
