#include "web/page_calls.hpp"

#include <memory>
#include <string>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/plumbing/channel.hpp"
#include "web-extension/protocol.hpp"
#include "web/window_entry.hpp"
#include "web/window_table.hpp"

namespace pravela::shell::gtk {
namespace {

void send_reply(WebKitUserMessage* message, const CommandReply& reply) {
  const char* name = reply ? protocol::kReplyResult : protocol::kReplyError;
  const std::string& text = reply ? *reply : reply.error().text;
  webkit_user_message_send_reply(message,
                                 webkit_user_message_new(name, g_variant_new_string(text.c_str())));
}

}  // namespace

bool receive_page_call(WindowEntry& entry, WebKitWebView* view, WebKitUserMessage* message) {
  if (g_strcmp0(webkit_user_message_get_name(message), protocol::kCallMessage) != 0) return false;
  auto held = ref_object(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (parameters == nullptr ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE(protocol::kCallType))) {
    send_reply(message, fail("the call could not be read"));
    return true;
  }
  guint64 page_id = 0;
  guint64 frame_id = 0;
  const char* frame_address = nullptr;
  const char* command = nullptr;
  const char* arguments = nullptr;
  g_variant_get(parameters, "(tt&s&s&s)", &page_id, &frame_id, &frame_address, &command,
                &arguments);
  (void)frame_id;  // the extension calls for the top-level frame only

  // The calling document must be the view's current page in a channel window, and both the
  // address it reports and the address the view committed last must pass the table (the
  // view's own URI moves ahead while the old document still runs).
  std::optional<url::Url> page = url::parse(frame_address);
  bool current = page_id == webkit_web_view_get_page_id(view);
  CommandChannel* channel = entry.table->channel();
  if (!entry.channel_window || !current || !page || !entry.navigation.committed ||
      channel == nullptr) {
    send_reply(message, fail(refusal_text(command)));
    return true;
  }
  PageCall call{.command = command,
                .arguments_json = arguments,
                .window_label = entry.label,
                .webview_label = entry.label,
                .page = *page,
                .committed_page = entry.navigation.committed,
                .top_level = true};
  channel->receive(std::move(call),
                   [held = std::move(held)](CommandReply reply) { send_reply(held.get(), reply); });
  return true;
}

}  // namespace pravela::shell::gtk
