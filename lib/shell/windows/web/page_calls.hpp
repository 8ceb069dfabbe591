// A page's message to the host, as WebView2 delivers it to the view of the top-level document
// (frames post to their own frame objects, which the shell never listens to): read, tied to the
// document that sent it, checked and handed to the channel, and answered once, to that document
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pravela/shell/plumbing/channel.hpp"
#include "pravela/url/url.hpp"
#include "web/page_documents.hpp"
#include "web/webview2.hpp"

namespace pravela::shell::windows {

// What the glue needs of the window whose view received the message.
struct PageCallSite {
  std::string label;
  bool channel_window = false;
  // The address the view committed last: it must pass the table too, so that a document that is
  // already leaving cannot borrow the rights of the one arriving.
  const std::optional<url::Url>* committed = nullptr;
  PageDocuments* documents = nullptr;
  // The channel: admission, the command, exactly one answer through the sink.
  std::function<void(PageCall call, ReplySink reply)> receive;
  // Posts an answer (JSON) to the view, if the document that asked is still the one it shows.
  std::function<void(std::uint64_t generation, const std::string& token, const std::string& json)>
      answer;
};

void receive_web_message(PageCallSite& site, ICoreWebView2WebMessageReceivedEventArgs* args);

}  // namespace pravela::shell::windows
