// libFuzzer target for deep links: which command line carries one, and which panel page a set of
// links leads to. The input is a mode byte (which panel address) and up to four texts, the
// command line after the program path. Invariants:
//  - a command line is recognised exactly when it is the program and one absolute URL of the
//    application's scheme, and the link is that URL;
//  - a target is on the panel's origin, under the panel's path, without fragment or
//    credentials, and reads back as itself, still under the panel's path, when its text is
//    parsed again (that text is what the web view loads);
//  - the links that lead nowhere do not change the target of the ones that lead somewhere.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/deep_link_target.hpp"
#include "fuzz_input.hpp"
#include "pravela/config/config.hpp"
#include "pravela/shell/rules/desktop/deep_link.hpp"
#include "pravela/url/url.hpp"

namespace pravela {
namespace {

using fuzz::check;

constexpr std::array<std::string_view, 4> kPanelUrls = {
    config::kPanelUrl, "https://pravela.com.br/panel", "https://pravela.test/panel/",
    "https://pravela.test:8443/painel/app"};

bool under(std::string_view path, std::string_view base) {
  return path == base || (path.starts_with(base) && path.substr(base.size()).starts_with('/'));
}

void check_command_line(const std::vector<std::string>& argv) {
  const std::array<std::string, 1> schemes{std::string(config::kAppScheme)};
  const std::optional<url::Url> link = shell::recognise_deep_link(argv, schemes);
  std::optional<url::Url> expected;
  if (argv.size() == 2) {
    expected = url::parse(argv[1]);
    if (expected && expected->scheme() != config::kAppScheme) expected.reset();
  }
  check(link.has_value() == expected.has_value(), "recognition", argv.back());
  if (link) check(link->href() == expected->href(), "recognised link", link->href());
}

void check_target(const std::vector<url::Url>& links, const url::Url& panel) {
  const std::optional<url::Url> target = core::deep_link_target(links, panel);
  if (!target) return;
  std::string base = panel.pathname();
  while (base.ends_with('/')) base.pop_back();
  const std::string& href = target->href();
  check(target->origin() == panel.origin(), "target leaves the panel's origin", href);
  check(under(target->pathname(), base), "target leaves the panel's path", href);
  check(!target->fragment().has_value(), "target keeps a fragment", href);
  check(target->username().empty() && target->password().empty(), "target has credentials", href);
  const std::optional<url::Url> again = url::parse(href);
  check(again && again->href() == href, "target does not read back as itself", href);
  check(under(again->pathname(), base), "target read back leaves the panel's path", href);
}

// Only the last link that leads somewhere counts: alone, it leads to the same page.
void check_last_qualifying_link_decides(const std::vector<url::Url>& links, const url::Url& panel) {
  const std::optional<url::Url> target = core::deep_link_target(links, panel);
  std::optional<url::Url> last;
  for (const url::Url& link : links) {
    const std::array<url::Url, 1> alone{link};
    if (std::optional<url::Url> own = core::deep_link_target(alone, panel)) last = own;
  }
  check(target.has_value() == last.has_value(), "a link alone leads elsewhere than among others",
        target ? target->href() : "(none)", last ? last->href() : "(none)");
  if (target)
    check(target->href() == last->href(), "the last link does not decide", target->href());
}

}  // namespace
}  // namespace pravela

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pravela;
  if (size == 0) return 0;
  const url::Url panel = *url::parse(kPanelUrls[data[0] % kPanelUrls.size()]);
  std::vector<std::string> argv{"pravela-desktop"};
  for (std::string_view text : fuzz::split_texts(data + 1, size - 1, 4)) argv.emplace_back(text);
  check_command_line(argv);
  check_command_line({argv[0], argv[1]});

  std::vector<url::Url> links;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    if (std::optional<url::Url> link = url::parse(argv[i])) links.push_back(std::move(*link));
  }
  check_target(links, panel);
  check_last_qualifying_link_decides(links, panel);
  return 0;
}
