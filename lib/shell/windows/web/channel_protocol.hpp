// The host command channel on WebView2, apart from the web view: the page-facing object's script,
// and the messages between it and the host. Pure, so it is tested without the runtime.
//
// The object lives in the top-level document of a channel window only: its script is the first
// document-start script of such a window (whose scripts run in frames too, so it checks that it
// is the top one) and popups never get it. Each document makes a random token before any page
// script runs and says "hello" with it; the host binds the token to the document it is showing,
// refuses calls made with any other, and answers with the token so that only that document's
// object takes the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pravela/shell/command.hpp"

namespace pravela::shell::windows {

// The document-start script that defines window[kChannelObjectName] for the top-level document.
std::string channel_script();

struct ChannelMessage {
  enum class Kind {
    Hello,   // a new document's first message
    Resume,  // a document shown again from the back/forward cache
    Call,
  };
  Kind kind = Kind::Call;
  std::string token;
  std::uint64_t id = 0;        // calls only
  std::string command;         // calls only
  std::string arguments_json;  // calls only: the page's arguments as JSON text
  friend bool operator==(const ChannelMessage&, const ChannelMessage&) = default;
};

// A page's message as the web view hands it over (JSON). nullopt for anything else: the page can
// post whatever it likes on the same path.
std::optional<ChannelMessage> read_channel_message(std::string_view json);

// The answer of one call, as JSON for the web view to post to the document.
std::string channel_reply(const std::string& token, std::uint64_t id, const CommandReply& reply);

}  // namespace pravela::shell::windows
