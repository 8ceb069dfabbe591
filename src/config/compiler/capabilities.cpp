#include "config/compiler/capabilities.hpp"

#include <algorithm>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "pravela/shell/plumbing/permissions.hpp"
#include "pravela/url/pattern.hpp"

namespace pravela::config::compiler {
namespace {

using nlohmann::json;

constexpr std::string_view kPanelHost = "{panel_host}";
constexpr std::string_view kBackofficeHost = "{backoffice_host}";

const std::set<std::string, std::less<>> kMembers = {"identifier", "windows", "webviews",
                                                     "remote",     "local",   "permissions"};

std::string replace_all(std::string text, std::string_view token, std::string_view value) {
  for (std::size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
  return text;
}

shell::Result<std::string> substitute(std::string text, const Hosts& hosts) {
  text = replace_all(std::move(text), kPanelHost, hosts.panel);
  text = replace_all(std::move(text), kBackofficeHost, hosts.backoffice);
  if (text.find('{') != std::string::npos || text.find('}') != std::string::npos) {
    return shell::fail("unknown placeholder in \"" + text + "\"");
  }
  return text;
}

shell::Result<std::vector<std::string>> string_list(const json& object, const char* member,
                                                    bool may_be_empty) {
  auto found = object.find(member);
  if (found == object.end() || !found->is_array()) {
    return shell::fail(std::string(member) + " must be a list of texts");
  }
  std::vector<std::string> list;
  for (const json& item : *found) {
    if (!item.is_string() || item.get<std::string>().empty()) {
      return shell::fail(std::string(member) + " must hold non-empty texts");
    }
    list.push_back(item.get<std::string>());
  }
  if (list.empty() && !may_be_empty) return shell::fail(std::string(member) + " is empty");
  return list;
}

shell::Result<Capability> read_capability(const json& object, const Hosts& hosts) {
  if (!object.is_object()) return shell::fail("not a JSON object");
  for (const auto& [name, value] : object.items()) {
    if (!kMembers.contains(name)) return shell::fail("unknown member " + name);
  }
  Capability capability;
  auto identifier = object.find("identifier");
  if (identifier == object.end() || !identifier->is_string() ||
      identifier->get<std::string>().empty()) {
    return shell::fail("identifier must be a non-empty text");
  }
  capability.identifier = identifier->get<std::string>();
  auto local = object.find("local");
  if (local == object.end() || !local->is_boolean())
    return shell::fail("local must be true or false");
  capability.local = local->get<bool>();

  auto windows = string_list(object, "windows", false);
  if (!windows) return shell::failure_of(windows);
  auto webviews = string_list(object, "webviews", false);
  if (!webviews) return shell::failure_of(webviews);
  auto remote = string_list(object, "remote", true);
  if (!remote) return shell::failure_of(remote);
  auto permissions = string_list(object, "permissions", false);
  if (!permissions) return shell::failure_of(permissions);
  capability.windows = std::move(*windows);
  capability.webviews = std::move(*webviews);
  capability.permissions = std::move(*permissions);

  for (std::string& pattern : *remote) {
    auto text = substitute(std::move(pattern), hosts);
    if (!text) return shell::failure_of(text);
    if (!url::UrlPattern::parse(*text)) return shell::fail("bad URL pattern \"" + *text + "\"");
    capability.remote.push_back(std::move(*text));
  }
  if (capability.remote.empty() && !capability.local) {
    return shell::fail("covers no page: no remote URL and not local");
  }
  return capability;
}

// What one permission identifier allows and denies.
struct PermissionEffect {
  std::vector<std::string> allows;
  std::vector<std::string> denies;
};

std::optional<PermissionEffect> permission_effect(std::string_view id,
                                                  std::span<const std::string> commands) {
  for (std::string_view shell_command :
       {shell::kStartDraggingCommand, shell::kToggleMaximizeCommand, shell::kPrintCommand}) {
    if (id == shell_command) return PermissionEffect{{std::string(shell_command)}, {}};
  }
  for (const std::string& command : commands) {
    std::string hyphenated = command;
    std::ranges::replace(hyphenated, '_', '-');
    if (id == "allow-" + hyphenated) return PermissionEffect{{command}, {}};
    if (id == "deny-" + hyphenated) return PermissionEffect{{}, {command}};
  }
  return std::nullopt;
}

std::vector<Grant> contexts_of(const Capability& capability) {
  std::vector<Grant> grants;
  for (const std::string& window : capability.windows) {
    for (const std::string& webview : capability.webviews) {
      for (const std::string& pattern : capability.remote) {
        grants.push_back(Grant{window, webview, false, pattern});
      }
      if (capability.local) grants.push_back(Grant{window, webview, true, ""});
    }
  }
  return grants;
}

std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string render_grants(const char* name, const std::map<std::string, std::vector<Grant>>& map) {
  std::size_t count = 0;
  std::string rows;
  for (const auto& [command, grants] : map) {
    for (const Grant& grant : grants) {
      rows += "    GrantSource{" + cpp_string(command) + ", " + cpp_string(grant.window) + ", " +
              cpp_string(grant.webview) + ", " + (grant.local ? "true" : "false") + ", " +
              cpp_string(grant.page) + "},\n";
      ++count;
    }
  }
  return "const std::array<GrantSource, " + std::to_string(count) + "> " + name + "{{\n" + rows +
         "}};\n";
}

bool printable(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= 0x20 && c < 0x7f; });
}

}  // namespace

shell::Result<Capability> parse_capability(std::string_view source_name, std::string_view text,
                                           const Hosts& hosts) {
  json object = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (object.is_discarded()) {
    return shell::fail("capability " + std::string(source_name) + ": not valid JSON");
  }
  auto capability = read_capability(object, hosts);
  if (!capability) {
    return shell::fail("capability " + std::string(source_name) + ": " + capability.error().text);
  }
  return capability;
}

shell::Result<ResolvedTable> resolve(std::vector<Capability> capabilities,
                                     std::span<const std::string> program_commands) {
  std::ranges::sort(capabilities, {}, &Capability::identifier);
  ResolvedTable table;
  for (std::size_t i = 0; i < capabilities.size(); ++i) {
    const Capability& capability = capabilities[i];
    if (i > 0 && capabilities[i - 1].identifier == capability.identifier) {
      return shell::fail("capability " + capability.identifier + " is defined twice");
    }
    std::vector<Grant> contexts = contexts_of(capability);
    for (const std::string& id : capability.permissions) {
      auto effect = permission_effect(id, program_commands);
      if (!effect) {
        return shell::fail("capability " + capability.identifier + ": unknown permission " + id);
      }
      for (const std::string& command : effect->allows) {
        auto& grants = table.allowed[command];
        grants.insert(grants.end(), contexts.begin(), contexts.end());
      }
      for (const std::string& command : effect->denies) {
        auto& grants = table.denied[command];
        grants.insert(grants.end(), contexts.begin(), contexts.end());
      }
    }
  }
  // The table is written into C++ source: keep it to plain printable text.
  for (const auto* map : {&table.allowed, &table.denied}) {
    for (const auto& [command, grants] : *map) {
      for (const Grant& grant : grants) {
        if (!printable(command) || !printable(grant.window) || !printable(grant.webview) ||
            !printable(grant.page)) {
          return shell::fail("non-printable text in the grants of " + command);
        }
      }
    }
  }
  return table;
}

std::string render_source(const ResolvedTable& table, std::string_view note) {
  std::string out;
  out += "// Generated by the capability compiler; do not edit.\n// " + std::string(note) + "\n";
  out += "#include <array>\n\n#include \"config/permission_table.hpp\"\n\n";
  out += "namespace pravela::config {\nnamespace {\n\nusing detail::GrantSource;\n\n";
  out += render_grants("kAllowed", table.allowed);
  out += render_grants("kDenied", table.denied);
  out += "\n}  // namespace\n\nshell::PermissionTable permission_table() {\n";
  out += "  return detail::assemble_permission_table(kAllowed, kDenied);\n}\n\n";
  out += "}  // namespace pravela::config\n";
  return out;
}

}  // namespace pravela::config::compiler
