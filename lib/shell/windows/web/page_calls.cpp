#include "web/page_calls.hpp"

#include "common/com_ptr.hpp"
#include "common/wide.hpp"
#include "pravela/shell/plumbing/permissions.hpp"
#include "web/channel_protocol.hpp"

namespace pravela::shell::windows {

void receive_web_message(PageCallSite& site, ICoreWebView2WebMessageReceivedEventArgs* args) {
  // Popups get no channel object; whatever their documents post is nobody's call.
  if (!site.channel_window || site.documents == nullptr) return;
  CoString json;
  if (FAILED(args->get_WebMessageAsJson(json.out()))) return;
  std::optional<ChannelMessage> message = read_channel_message(to_utf8(json.get()));
  if (!message) return;
  PageDocuments& documents = *site.documents;
  switch (message->kind) {
    case ChannelMessage::Kind::Hello:
      ignore(documents.hello(message->token));
      return;
    case ChannelMessage::Kind::Resume:
      ignore(documents.resume(message->token));
      return;
    case ChannelMessage::Kind::Call:
      break;
  }
  // A call of a document that is gone reaches nobody; one with a token nobody bound was made up
  // by the page around our object, which has no promise waiting for it.
  if (documents.standing(message->token) != PageDocuments::Standing::Current) return;

  const std::uint64_t generation = documents.generation();
  auto reply = [answer = site.answer, generation, token = message->token,
                id = message->id](CommandReply result) {
    if (answer) answer(generation, token, channel_reply(token, id, result));
  };
  CoString source;
  std::optional<url::Url> page;
  if (SUCCEEDED(args->get_Source(source.out()))) page = url::parse(to_utf8(source.get()));
  if (!page || site.committed == nullptr || !*site.committed || !site.receive) {
    reply(fail(refusal_text(message->command)));
    return;
  }
  PageCall call{.command = std::move(message->command),
                .arguments_json = std::move(message->arguments_json),
                .window_label = site.label,
                .webview_label = site.label,
                .page = std::move(*page),
                .committed_page = *site.committed,
                .top_level = true};
  site.receive(std::move(call), std::move(reply));
}

}  // namespace pravela::shell::windows
