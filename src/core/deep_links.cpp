/*
 * Turns the shell's announcement text into at most one navigation of the main window. The
 * subscribed callback reads the payload, picks one target from its links and shows it, and a step
 * that yields nothing ends the work silently.
 */
#include "core/deep_links.hpp"

#include <nlohmann/json.hpp>

#include "core/deep_link_target.hpp"
#include "navigation/show_in_main.hpp"

namespace pravela::core {

std::optional<std::vector<url::Url>> read_deep_link_announcement(std::string_view payload_json) {
  const nlohmann::json payload = nlohmann::json::parse(payload_json, nullptr, false);
  if (!payload.is_array()) return std::nullopt;  // also what a parse error gives
  std::vector<url::Url> links;
  for (const nlohmann::json& entry : payload) {
    // Must come before get_ref, which throws when the entry is not a string. An empty array never
    // gets here and gives an empty list, not nothing.
    if (!entry.is_string()) return std::nullopt;
    std::optional<url::Url> link = url::parse(entry.get_ref<const std::string&>());
    if (!link) return std::nullopt;
    links.push_back(std::move(*link));
  }
  return links;
}

void handle_deep_link_announcement(shell::App& app, std::string_view payload_json,
                                   const url::Url& panel_url) {
  std::optional<std::vector<url::Url>> links = read_deep_link_announcement(payload_json);
  if (!links) return;
  std::optional<url::Url> target = deep_link_target(*links, panel_url);
  if (!target) return;
  navigation::show_in_main(app, *target);
}

void subscribe_to_deep_links(shell::App& app, const url::Url& panel_url) {
  // The panel URL is captured by value because the callback outlives the caller's reference.
  app.on_deep_link([panel_url](shell::App& running, std::string_view payload_json) {
    handle_deep_link_announcement(running, payload_json, panel_url);
  });
}

}  // namespace pravela::core
