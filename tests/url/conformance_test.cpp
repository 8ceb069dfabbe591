// The Web Platform Tests data for URLs, run whole. Each file reports one line, passed/run; a
// case that fails must be listed below with its reason, and a listed case that starts passing
// fails the test too, so the lists stay true.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "pravela/url/pattern.hpp"
#include "pravela/url/url.hpp"
#include "wpt_data.hpp"

namespace pravela::url {
namespace {

using nlohmann::json;
using testing::Exceptions;
using testing::load_wpt_file;
using testing::missing_wpt_data;
using testing::report;
using testing::Tally;

// ICU 72 (Debian 12) knows the characters of Unicode 15.0. The library maps the code points
// whose UTS #46 mapping changed since then itself (idna_updates.inc), but characters assigned
// later are unassigned to ICU 72, which refuses them; these cases hold such characters.
const Exceptions kNewerIdnaData = {
    {"\U00032931"
     "20.\u97F3.\uA8661.",
     "U+32931 (CJK ideograph, Unicode 17.0) is unassigned in ICU 72"},
    {"\U00032B9A"
     "9\uA369\u17D3.ss",
     "U+32B9A (CJK ideograph, Unicode 17.0) is unassigned in ICU 72"},
    {"\U00032B9A"
     "9\uA369\u17D3.SS",
     "U+32B9A (CJK ideograph, Unicode 17.0) is unassigned in ICU 72"},
};

std::string compare(const char* what, const std::string& actual, const json& expected) {
  if (actual == expected.get<std::string>()) return {};
  return std::string(what) + " is \"" + actual + "\", expected \"" + expected.get<std::string>() +
         "\"; ";
}

std::string check_components(const Url& url, const json& expected) {
  std::string problem;
  const std::pair<const char*, std::function<std::string()>> getters[] = {
      {"href", [&] { return url.href(); }},
      {"protocol", [&] { return url.protocol(); }},
      {"username", [&] { return url.username(); }},
      {"password", [&] { return url.password(); }},
      {"host", [&] { return url.host(); }},
      {"hostname", [&] { return url.hostname(); }},
      {"port", [&] { return url.port(); }},
      {"pathname", [&] { return url.pathname(); }},
      {"search", [&] { return url.search(); }},
      {"hash", [&] { return url.hash(); }},
      {"origin", [&] { return url.origin().serialize(); }},
  };
  for (const auto& [name, getter] : getters) {
    if (expected.contains(name)) problem += compare(name, getter(), expected[name]);
  }
  return problem;
}

std::string check_url_case(const json& entry) {
  std::optional<Url> base;
  if (entry["base"].is_string()) {
    base = parse(entry["base"].get<std::string>());
    if (!base) return "base did not parse";
  }
  const auto url = parse(entry["input"].get<std::string>(), base ? &*base : nullptr);
  if (entry.value("failure", false)) return url ? "parsed as " + url->href() : "";
  if (!url) return "did not parse";
  return check_components(*url, entry);
}

TEST(UrlConformance, UrlTestData) {
  const auto data = load_wpt_file("urltestdata.json");
  if (!data) return missing_wpt_data("urltestdata.json");
  Tally tally("urltestdata.json");
  for (const json& entry : *data) {
    if (!entry.is_object()) continue;
    tally.record(entry["input"].get<std::string>(), check_url_case(entry));
  }
  tally.finish();
}

bool apply_setter(Url& url, const std::string& setter, const std::string& value) {
  const std::map<std::string, bool (Url::*)(std::string_view)> setters = {
      {"href", &Url::set_href},         {"protocol", &Url::set_protocol},
      {"username", &Url::set_username}, {"password", &Url::set_password},
      {"host", &Url::set_host},         {"hostname", &Url::set_hostname},
      {"port", &Url::set_port},         {"pathname", &Url::set_pathname},
      {"search", &Url::set_search},     {"hash", &Url::set_hash},
  };
  return (url.*setters.at(setter))(value);
}

TEST(UrlConformance, SettersTests) {
  const auto data = load_wpt_file("setters_tests.json");
  if (!data) return missing_wpt_data("setters_tests.json");
  Tally tally("setters_tests.json");
  for (const auto& [setter, cases] : data->items()) {
    if (setter == "comment") continue;
    for (const json& entry : cases) {
      const std::string href = entry["href"].get<std::string>();
      const std::string value = entry["new_value"].get<std::string>();
      auto url = parse(href);
      std::string problem;
      if (!url) {
        problem = "href did not parse";
      } else {
        (void)apply_setter(*url, setter, value);  // the API ignores refusals; the result shows
        problem = check_components(*url, entry["expected"]);
      }
      tally.record(setter + " " + href + " <- " + value, problem);
    }
  }
  tally.finish();
}

// Domain to ASCII as the URL API exposes it: through the parser and the two host setters.
std::string check_host_case(const std::string& input, const json& output) {
  const auto url = parse("https://" + input + "/x");
  auto host_set = parse("https://x/x");
  auto hostname_set = parse("https://x/x");
  (void)host_set->set_host(input);
  (void)hostname_set->set_hostname(input);
  if (output.is_null()) {
    if (url) return "parsed as " + url->href();
    if (host_set->href() != "https://x/x") return "host setter took it: " + host_set->href();
    if (hostname_set->href() != "https://x/x") return "hostname setter took it";
    return {};
  }
  if (!url) return "did not parse";
  const std::string expected = output.get<std::string>();
  std::string problem = compare("host", url->host(), expected) +
                        compare("hostname", url->hostname(), expected) +
                        compare("pathname", url->pathname(), "/x") +
                        compare("href", url->href(), "https://" + expected + "/x");
  problem += compare("host setter", host_set->host(), expected);
  problem += compare("hostname setter", hostname_set->hostname(), expected);
  return problem;
}

TEST(UrlConformance, ToAscii) {
  const auto data = load_wpt_file("toascii.json");
  if (!data) return missing_wpt_data("toascii.json");
  Tally tally("toascii.json");
  for (const json& entry : *data) {
    if (!entry.is_object()) continue;
    const std::string input = entry["input"].get<std::string>();
    tally.record(input, check_host_case(input, entry["output"]), kNewerIdnaData);
  }
  tally.finish();
}

TEST(UrlConformance, IdnaTestV2) {
  const auto data = load_wpt_file("IdnaTestV2.json");
  if (!data) return missing_wpt_data("IdnaTestV2.json");
  Tally tally("IdnaTestV2.json");
  for (const json& entry : *data) {
    if (!entry.is_object()) continue;
    const std::string input = entry["input"].get<std::string>();
    if (input.empty()) continue;  // an empty host cannot travel through a URL
    tally.record(input, check_host_case(input, entry["output"]), kNewerIdnaData);
  }
  tally.finish();
}

}  // namespace
}  // namespace pravela::url
