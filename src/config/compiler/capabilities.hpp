// The capability compiler's logic, run at build time: reads the capability sources, resolves
// them into the permission table for one build's site hosts, and writes that table as C++.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pravela/shell/error.hpp"

namespace pravela::config::compiler {

// The site hosts that the sources' placeholders {panel_host} and {backoffice_host} stand for.
struct Hosts {
  std::string panel;
  std::string backoffice;
};

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::vector<std::string> remote;  // URL patterns, placeholders already replaced
  bool local = false;
  std::vector<std::string> permissions;
};

struct Grant {
  std::string window;
  std::string webview;
  bool local = false;
  std::string page;  // empty for a local grant
  friend bool operator==(const Grant&, const Grant&) = default;
};

struct ResolvedTable {
  std::map<std::string, std::vector<Grant>> allowed;
  std::map<std::string, std::vector<Grant>> denied;
  friend bool operator==(const ResolvedTable&, const ResolvedTable&) = default;
};

// One capability source (a JSON object: identifier, windows, webviews, remote, local,
// permissions). Unknown members, missing ones, wrong types, unknown placeholders and URL
// patterns that do not parse are errors naming the source.
shell::Result<Capability> parse_capability(std::string_view source_name, std::string_view json,
                                           const Hosts& hosts);

// The table: capabilities in identifier order; for each granted permission and each command
// it allows (or denies), one grant per context (each remote pattern, then the local context).
// A permission is "allow-<command>" / "deny-<command>" for a program command (underscores
// written as hyphens), or the name of one of the shell's own commands.
shell::Result<ResolvedTable> resolve(std::vector<Capability> capabilities,
                                     std::span<const std::string> program_commands);

// The generated source: the table as data for config::permission_table().
std::string render_source(const ResolvedTable& table, std::string_view note);

}  // namespace pravela::config::compiler
