// The resolved permission table and the admission check the command channel runs first.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pravela/url/pattern.hpp"
#include "pravela/url/url.hpp"

namespace pravela::shell {

// The shell's own commands that a page may be granted.
inline constexpr std::string_view kStartDraggingCommand = "window.start_dragging";
inline constexpr std::string_view kToggleMaximizeCommand = "window.toggle_maximize";
inline constexpr std::string_view kPrintCommand = "webview.print";

struct CommandGrant {
  std::string window;   // window label pattern (exact label, or "*" for any)
  std::string webview;  // web-view label pattern
  // Covers the program's own pages instead of remote ones. The shell serves no pages of its
  // own, so a local grant admits no call.
  bool local = false;
  url::UrlPattern page;  // the calling page's address must match (remote grants)
};

struct PermissionTable {
  // command name -> grants in capability order
  using Grants = std::map<std::string, std::vector<CommandGrant>, std::less<>>;
  Grants allowed;
  Grants denied;  // a matching denial refuses the call whatever the grants say
};

struct Caller {
  std::string_view window_label;
  std::string_view webview_label;
  const url::Url& page;  // the calling document's address
  // Only the top-level document of a view may call: a call from a frame inside the page is
  // refused whatever its origin. The shell must vouch for it, so it is off unless set.
  bool top_level = false;
};

// True when the table admits the call: the caller is a top-level document, no denial matches,
// and some grant of the command matches. An unknown command is refused.
bool admit(const PermissionTable& table, std::string_view command, const Caller& caller);

// A window or web-view label pattern: the exact label, where "*" stands for any run of
// characters (so "*" alone covers every label and "popup-*" every popup).
bool label_matches(std::string_view pattern, std::string_view label);

// The channel's refusal text for a command, which names it.
std::string refusal_text(std::string_view command);

}  // namespace pravela::shell
