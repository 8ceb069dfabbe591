#include "pravela/shell/plumbing/deep_links.hpp"

#include <algorithm>

#include "pravela/shell/rules/desktop/deep_link.hpp"

namespace pravela::shell {
namespace {

std::vector<std::string> lower_case(std::vector<std::string> schemes) {
  // The URL parser lowers a scheme; compare the configured ones the same way.
  for (std::string& scheme : schemes) {
    std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) {
      return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
  }
  return schemes;
}

}  // namespace

DeepLinks::DeepLinks(std::vector<std::string> schemes, const std::vector<std::string>& own_argv)
    : schemes_(lower_case(std::move(schemes))) {
  if (std::optional<url::Url> link = recognise_deep_link(own_argv, schemes_)) {
    launch_urls_.push_back(std::move(*link));
  }
}

void DeepLinks::subscribe(Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
}

bool DeepLinks::handle_command_line(App& app, const std::vector<std::string>& argv) {
  std::optional<url::Url> link = recognise_deep_link(argv, schemes_);
  if (!link) return false;
  const std::string payload = deep_link_announcement({*link});
  std::vector<Handler> handlers;
  {
    // Copied, so that a handler may subscribe another one without a deadlock.
    std::lock_guard lock(mutex_);
    handlers = handlers_;
  }
  for (const Handler& handler : handlers) {
    if (handler) handler(app, payload);
  }
  return true;
}

}  // namespace pravela::shell
