// The capability compiler: how sources resolve into a table, and which sources fail the build.
#include <gtest/gtest.h>

#include "config/compiler/capabilities.hpp"

namespace pravela::config::compiler {
namespace {

const Hosts kHosts{"pravela.test", "backoffice.pravela.test"};
const std::vector<std::string> kCommands = {"notify", "open_outside", "set_badge"};

Capability parsed(std::string_view json) {
  auto capability = parse_capability("test", json, kHosts);
  EXPECT_TRUE(capability) << (capability ? "" : capability.error().text);
  return capability ? *capability : Capability{};
}

TEST(CapabilityCompiler, ResolvesInIdentifierOrderOneGrantPerContext) {
  std::vector<Capability> capabilities = {
      parsed(R"({"identifier":"zeta","windows":["main"],"webviews":["main"],
                 "remote":["https://{panel_host}/*","https://{panel_host}:8443/*"],"local":true,
                 "permissions":["allow-open-outside","deny-set-badge"]})"),
      parsed(R"({"identifier":"alpha","windows":["backoffice"],"webviews":["backoffice"],
                 "remote":["https://{backoffice_host}/*"],"local":false,
                 "permissions":["window.start_dragging","allow-open-outside"]})"),
  };
  auto table = resolve(capabilities, kCommands);
  ASSERT_TRUE(table) << table.error().text;
  const Grant backoffice{"backoffice", "backoffice", false, "https://backoffice.pravela.test/*"};
  const Grant main_site{"main", "main", false, "https://pravela.test/*"};
  const Grant main_8443{"main", "main", false, "https://pravela.test:8443/*"};
  const Grant main_local{"main", "main", true, ""};
  ResolvedTable expected;
  expected.allowed = {
      {"open_outside", {backoffice, main_site, main_8443, main_local}},
      {"window.start_dragging", {backoffice}},
  };
  expected.denied = {{"set_badge", {main_site, main_8443, main_local}}};
  EXPECT_EQ(*table, expected);
}

TEST(CapabilityCompiler, RefusesSourcesThatDoNotSayExactlyWhatTheyGrant) {
  struct Case {
    std::string_view name;
    std::string json;
  };
  const std::string base = R"("identifier":"panel","windows":["main"],"webviews":["main"],)";
  const Case cases[] = {
      {"not JSON", "{"},
      {"not an object", "[]"},
      {"unknown member",
       "{" + base + R"("remote":[],"local":true,"permissions":["allow-notify"],"scope":1})"},
      {"missing local",
       "{" + base + R"("remote":["https://{panel_host}/*"],"permissions":["allow-notify"]})"},
      {"unknown placeholder",
       "{" + base +
           R"("remote":["https://{site}/*"],"local":false,"permissions":["allow-notify"]})"},
      {"bad pattern",
       "{" + base +
           R"("remote":["https://{panel_host}/(x"],"local":false,"permissions":["allow-notify"]})"},
      {"covers no page",
       "{" + base + R"("remote":[],"local":false,"permissions":["allow-notify"]})"},
      {"empty permissions",
       "{" + base + R"("remote":["https://{panel_host}/*"],"local":false,"permissions":[]})"},
      {"window not text",
       R"({"identifier":"panel","windows":[1],"webviews":["main"],"remote":["https://{panel_host}/*"],"local":false,"permissions":["allow-notify"]})"},
  };
  for (const Case& c : cases) {
    auto capability = parse_capability("capabilities/panel", c.json, kHosts);
    ASSERT_FALSE(capability) << c.name;
    EXPECT_NE(capability.error().text.find("capabilities/panel"), std::string::npos) << c.name;
  }
}

TEST(CapabilityCompiler, RefusesUnknownPermissionsAndTwiceDefinedCapabilities) {
  const std::string source = R"({"identifier":"panel","windows":["main"],"webviews":["main"],
      "remote":["https://{panel_host}/*"],"local":false,"permissions":["PERMISSION"]})";
  auto with = [&](std::string_view permission) {
    std::string json = source;
    json.replace(json.find("PERMISSION"), 10, permission);
    return parsed(json);
  };
  for (std::string_view unknown : {"allow-open_outside", "allow-quit", "window.close", "notify"}) {
    auto table = resolve({with(unknown)}, kCommands);
    ASSERT_FALSE(table) << unknown;
    EXPECT_NE(table.error().text.find(unknown), std::string::npos);
  }
  EXPECT_FALSE(resolve({with("allow-notify"), with("allow-set-badge")}, kCommands));
}

TEST(CapabilityCompiler, RendersEveryGrantAsData) {
  ResolvedTable table;
  table.allowed = {{"notify", {Grant{"main", "main", false, "https://pravela.test/*"}}}};
  std::string source = render_source(table, "note");
  EXPECT_NE(
      source.find(R"(GrantSource{"notify", "main", "main", false, "https://pravela.test/*"})"),
      std::string::npos);
  EXPECT_NE(source.find("std::array<GrantSource, 0> kDenied"), std::string::npos);
}

}  // namespace
}  // namespace pravela::config::compiler
