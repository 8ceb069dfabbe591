// libFuzzer target for the deep-link announcement as the program receives it: the program
// started on the fake shell, and the input announced as the payload text. Invariants:
//  - an announcement that is not a JSON array of URL strings changes nothing on the shell;
//  - the main window only ever loads a page on the panel's origin under the panel's path, and
//    then it is shown;
//  - the links read from an announcement, announced again in the shell's own format, read back
//    as the same links.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/deep_links.hpp"
#include "core/startup.hpp"
#include "fuzz_input.hpp"
#include "pravela/config/config.hpp"
#include "pravela/shell/rules/desktop/deep_link.hpp"
#include "pravela/shell/fake/fake_shell.hpp"

namespace pravela {
namespace {

using fuzz::check;

struct World {
  shell::fake::FakeAppBuilder builder;
  url::Url panel = *url::parse(config::kPanelUrl);

  World() {
    std::ostringstream errors;
    builder.set_command_line({"pravela-desktop"});
    check(core::run_application(builder, errors) == shell::fake::FakeApp::kStillRunning,
          "the program does not start on the fake", errors.str());
  }
  shell::fake::FakeApp& app() { return builder.app(); }
};

World& world() {
  static World* made = new World();  // kept for the process: the fuzzer never tears it down
  return *made;
}

void check_round_trip(const std::vector<url::Url>& links) {
  const std::string payload = shell::deep_link_announcement(links);
  const std::optional<std::vector<url::Url>> again = core::read_deep_link_announcement(payload);
  check(again.has_value() && again->size() == links.size(), "announcement does not read back",
        payload);
  for (std::size_t i = 0; i < links.size(); ++i) {
    check((*again)[i].href() == links[i].href(), "announced link changes", links[i].href(),
          (*again)[i].href());
  }
}

}  // namespace
}  // namespace pravela

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pravela;
  World& w = world();
  const std::string_view payload(reinterpret_cast<const char*>(data), size);
  shell::fake::FakeWindowState& main = *w.app().window(config::kMainWindowLabel);
  main.url = w.panel;
  main.visible = (size % 2) == 0;
  w.app().clear_calls();

  w.app().announce_deep_links(payload);

  const std::optional<std::vector<url::Url>> links = core::read_deep_link_announcement(payload);
  if (!links) {
    fuzz::check(w.app().calls().empty(), "a refused announcement changed something", payload,
                w.app().calls().empty() ? "" : w.app().calls().front());
    return 0;
  }
  check_round_trip(*links);
  const std::string& href = main.url.href();
  if (href != w.panel.href() || !w.app().calls().empty()) {
    fuzz::check(main.url.origin() == w.panel.origin(), "main left the panel's origin", href);
    const std::string path = main.url.pathname();
    fuzz::check(path == "/panel" || path.starts_with("/panel/"), "main left the panel's path",
                href);
    fuzz::check(main.visible, "main loaded a deep link but is not shown", href);
  }
  return 0;
}
