// The web-process extension: WebKit loads it into every web process of the shell. At the start
// of each top-level document it asks the host, once and synchronously, whether the document's
// view is a channel window. Only then does the document get the channel object and the gate
// that lets the window's own page scripts act. Popups share their opener's scripts, and frames
// inside a page have documents too: the question keeps both out.
#include <webkit2/webkit-web-extension.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "../../include/pravela/shell/error.hpp"
#include "../common/gobject_ptr.hpp"
#include "pravela_extension_scripts.hpp"
#include "protocol.hpp"

namespace pravela::shell::gtk {
namespace {

struct Settings {
  std::string gate_key;
  std::string gate_property;
  std::string gate_token;
  std::string channel_object;
};

Settings* settings = nullptr;  // set once at initialization; lives as long as the process
WebKitScriptWorld* query_world = nullptr;  // private: page code cannot reach its objects

// Each document that gets the channel gets a new generation; a channel function answers only
// while the frame shows the document it was made for, so a function kept by someone after a
// navigation is dead. The mark lives in the document's own global of the private world, not on
// the frame: a document restored from the back/forward cache comes back with its globals but
// without a new window-object-cleared, and must find its mark where it left it.
std::atomic<std::uint64_t> next_generation{1};
constexpr char kGenerationName[] = "pravelaDocumentGeneration";

// A JavaScript string literal for a value we chose ourselves (hex, identifiers, our URL): the
// escaping only has to be right, not pretty.
std::string js_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

// True only while the extension's own gate query is being sent: the one request to the gate
// scheme that may leave this process, and the only one that gets the key.
bool asking_gate = false;

// The question, asked from the private world with its own untouched XMLHttpRequest. The host
// blocks nothing meanwhile: it answers from its main loop. The query is made in the page's
// document, so it lands in the page's resource timing; the fresh document has no other entry
// yet, and clearing them leaves the page nothing to see (the address holds no secret anyway).
bool ask_gate(WebKitFrame* frame) {
  auto context = adopt_object(webkit_frame_get_js_context_for_script_world(frame, query_world));
  if (!context) return false;
  std::string code =
      "(function (u) { var yes = false; try { var x = new XMLHttpRequest(); x.open('GET', u, "
      "false); x.send(); yes = x.status === 200 && x.responseText === " +
      js_string(protocol::kGateYes) +
      "; } catch (e) {} try { performance.clearResourceTimings(); } catch (e) {} return yes; })(" +
      js_string(protocol::kGateQueryUrl) + ")";
  asking_gate = true;
  auto answer = adopt_object(jsc_context_evaluate(context.get(), code.c_str(), -1));
  asking_gate = false;
  bool yes = answer && jsc_value_is_boolean(answer.get()) && jsc_value_to_boolean(answer.get());
  jsc_context_clear_exception(context.get());
  return yes;
}

void mark_document(WebKitFrame* frame, std::uint64_t generation) {
  auto context = adopt_object(webkit_frame_get_js_context_for_script_world(frame, query_world));
  if (!context) return;
  auto mark = adopt_object(jsc_value_new_number(context.get(), static_cast<double>(generation)));
  jsc_context_set_value(context.get(), kGenerationName, mark.get());
}

// 0, never a generation, when the frame shows a document that was not marked.
std::uint64_t document_generation(WebKitFrame* frame) {
  auto context = adopt_object(webkit_frame_get_js_context_for_script_world(frame, query_world));
  if (!context) return 0;
  auto mark = adopt_object(jsc_context_get_value(context.get(), kGenerationName));
  if (!mark || !jsc_value_is_number(mark.get())) return 0;
  return static_cast<std::uint64_t>(jsc_value_to_double(mark.get()));
}

bool is_gate_request(const char* uri) {
  const std::size_t scheme = sizeof(protocol::kGateScheme) - 1;
  return uri != nullptr && g_ascii_strncasecmp(uri, protocol::kGateScheme, scheme) == 0 &&
         uri[scheme] == ':';
}

// Every request of a page passes here before it leaves the web process. A page's own request to
// the gate scheme is stopped: no page can ask the gate anything. The extension's own query gets
// the key only here, after the document made it; if that fails, the query is stopped too and
// the document gets no channel.
gboolean on_send_request(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*,
                         gpointer) noexcept {
  if (!is_gate_request(webkit_uri_request_get_uri(request))) return FALSE;
  if (!asking_gate) return TRUE;
  return guarded(
      [&] {
        std::string keyed = std::string(protocol::kGateQueryUrl) + settings->gate_key;
        webkit_uri_request_set_uri(request, keyed.c_str());
        return FALSE;
      },
      TRUE);
}

// True only when the frame is the top document's: the host offers "Abrir link" only there.
bool in_top_document(WebKitWebHitTestResult* hit) {
  auto node = adopt_object(webkit_web_hit_test_result_get_js_node(hit, query_world));
  if (!node || !jsc_value_is_object(node.get())) return false;
  JSCContext* context = jsc_value_get_context(node.get());
  auto answer = adopt_object(jsc_context_evaluate(context, "self === top", -1));
  jsc_context_clear_exception(context);
  return answer && jsc_value_is_boolean(answer.get()) && jsc_value_to_boolean(answer.get());
}

gboolean on_context_menu(WebKitWebPage*, WebKitContextMenu* menu, WebKitWebHitTestResult* hit,
                         gpointer) noexcept {
  guarded([&] {
    webkit_context_menu_set_user_data(menu,
                                      g_variant_new(protocol::kMenuDataType, in_top_document(hit)));
  });
  return FALSE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) noexcept {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
  g_signal_connect(page, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

// Asked from the private world, where the page cannot change `self` or `top`. An origin that
// cannot be read (a cross-origin top throws) counts as another one.
bool shares_top_origin(WebKitFrame* frame) {
  auto context = adopt_object(webkit_frame_get_js_context_for_script_world(frame, query_world));
  if (!context) return false;
  auto answer = adopt_object(jsc_context_evaluate(
      context.get(),
      "(function () { try { return self.origin !== 'null' && self.origin === top.origin; }"
      " catch (e) { return false; } })()",
      -1));
  jsc_context_clear_exception(context.get());
  return answer && jsc_value_is_boolean(answer.get()) && jsc_value_to_boolean(answer.get());
}

// A frame's new document, before its scripts run: the host hears of it when its origin is
// not the top document's.
void report_frame_document(WebKitWebPage* page, WebKitFrame* frame) {
  if (shares_top_origin(frame)) return;
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(protocol::kOtherOriginMessage, nullptr), nullptr, nullptr,
      nullptr);
}

// What a channel function remembers of the document it was made for.
struct CallSite {
  GWeakRef page;
  GWeakRef frame;
  std::uint64_t generation = 0;
};

void free_call_site(gpointer data) noexcept {
  auto* site = static_cast<CallSite*>(data);
  g_weak_ref_clear(&site->page);
  g_weak_ref_clear(&site->frame);
  delete site;
}

void answer_page(JSCValue* callback, bool ok, const char* text) {
  auto ignored = adopt_object(
      jsc_value_function_call(callback, G_TYPE_BOOLEAN, ok, G_TYPE_STRING, text, G_TYPE_NONE));
  jsc_context_clear_exception(jsc_value_get_context(callback));
}

// The host's reply to a call, handed to the page's callback.
void answer_reply(JSCValue* callback, GObject* source, GAsyncResult* result) {
  GErrorPtr error;
  auto reply = adopt_object(
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, error.out()));
  if (!reply) {
    std::string text = "the host did not answer: " + error.message();
    answer_page(callback, false, text.c_str());
    return;
  }
  GVariant* parameters = webkit_user_message_get_parameters(reply.get());
  const char* text = parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE("s"))
                         ? g_variant_get_string(parameters, nullptr)
                         : nullptr;
  bool ok = g_strcmp0(webkit_user_message_get_name(reply.get()), protocol::kReplyResult) == 0;
  if (text == nullptr) {
    answer_page(callback, false, "the host's answer could not be read");
  } else {
    answer_page(callback, ok, text);
  }
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  auto callback = adopt_object(static_cast<JSCValue*>(data));
  guarded([&] { answer_reply(callback.get(), source, result); });
}

// send(command, args, callback): the native half of invoke. Every path calls the callback once.
void relay_call(JSCValue* command, JSCValue* arguments, JSCValue* callback, gpointer data) {
  if (!jsc_value_is_function(callback)) return;  // only our own wrapper calls this
  auto* site = static_cast<CallSite*>(data);
  auto page = adopt_object(static_cast<WebKitWebPage*>(g_weak_ref_get(&site->page)));
  auto frame = adopt_object(static_cast<WebKitFrame*>(g_weak_ref_get(&site->frame)));
  if (!page || !frame || !webkit_frame_is_main_frame(frame.get()) ||
      document_generation(frame.get()) != site->generation) {
    answer_page(callback, false, "the calling page is gone");
    return;
  }
  if (!jsc_value_is_string(command)) {
    answer_page(callback, false, "the command name must be a string");
    return;
  }
  std::string name = take_string(jsc_value_to_string(command));
  std::string json = "null";
  if (!jsc_value_is_undefined(arguments)) {
    JSCContext* context = jsc_value_get_context(arguments);
    GCharPtr text(jsc_value_to_json(arguments, 0));
    if (jsc_context_get_exception(context) != nullptr || !text) {
      jsc_context_clear_exception(context);
      std::string problem = "the arguments of " + name + " cannot be written as JSON";
      answer_page(callback, false, problem.c_str());
      return;
    }
    json = text.get();
  }
  const char* address = webkit_frame_get_uri(frame.get());
  GVariant* parameters =
      g_variant_new(protocol::kCallType, static_cast<guint64>(webkit_web_page_get_id(page.get())),
                    static_cast<guint64>(webkit_frame_get_id(frame.get())),
                    address != nullptr ? address : "", name.c_str(), json.c_str());
  WebKitUserMessage* message = webkit_user_message_new(protocol::kCallMessage, parameters);
  webkit_web_page_send_message_to_view(page.get(), message, nullptr, on_reply,
                                       g_object_ref(callback));
}

void send_call(JSCValue* command, JSCValue* arguments, JSCValue* callback, gpointer data) noexcept {
  guarded([&] { relay_call(command, arguments, callback, data); });
}

// The page-facing object: scripts/shell/channel.js, embedded in the module.
constexpr std::string_view kChannelScript = "scripts/shell/channel.js";

// The function that makes the object; null only if the build embedded no script.
GObjectPtr<JSCValue> channel_factory(JSCContext* context) {
  std::optional<std::span<const unsigned char>> script = extension_scripts::find(kChannelScript);
  if (!script) return {};
  return adopt_object(jsc_context_evaluate(context, reinterpret_cast<const char*>(script->data()),
                                           static_cast<gssize>(script->size())));
}

// No command name comes near this; a longer one is refused before it reaches the host.
constexpr int kMaxCommandName = 256;

void install_channel(WebKitWebPage* page, WebKitFrame* frame, std::uint64_t generation) {
  auto context = adopt_object(webkit_frame_get_js_context(frame));
  auto* site = new CallSite{};
  g_weak_ref_init(&site->page, page);
  g_weak_ref_init(&site->frame, frame);
  site->generation = generation;
  auto send = adopt_object(jsc_value_new_function(context.get(), nullptr, G_CALLBACK(send_call),
                                                  site, free_call_site, G_TYPE_NONE, 3,
                                                  JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
  GObjectPtr<JSCValue> factory = channel_factory(context.get());
  if (factory && jsc_value_is_function(factory.get())) {
    auto done = adopt_object(jsc_value_function_call(
        factory.get(), JSC_TYPE_VALUE, send.get(), G_TYPE_STRING, settings->channel_object.c_str(),
        G_TYPE_INT, kMaxCommandName, G_TYPE_NONE));
  }
  // The gate: a property the window's own scripts test first; the shell's last script of the
  // window deletes it before any page script runs.
  std::string gate = "Object.defineProperty(window, " + js_string(settings->gate_property) +
                     ", { value: " + js_string(settings->gate_token) +
                     ", configurable: true, writable: false, enumerable: false });";
  auto opened = adopt_object(jsc_context_evaluate(context.get(), gate.c_str(), -1));
  jsc_context_clear_exception(context.get());
}

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) noexcept {
  // Frames inside a page never get the channel; nor does the empty document a view starts with.
  if (!webkit_frame_is_main_frame(frame)) {
    guarded([&] { report_frame_document(page, frame); });
    return;
  }
  const char* address = webkit_frame_get_uri(frame);
  if (address == nullptr || *address == '\0') return;
  guarded([&] {
    if (!ask_gate(frame)) return;
    std::uint64_t generation = next_generation.fetch_add(1);
    mark_document(frame, generation);
    install_channel(page, frame, generation);
  });
}

}  // namespace
}  // namespace pravela::shell::gtk

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data) noexcept {
  using namespace pravela::shell::gtk;
  auto* variant = const_cast<GVariant*>(data);
  if (variant == nullptr ||
      !g_variant_is_of_type(variant, G_VARIANT_TYPE(protocol::kInitDataType))) {
    // Without its settings the extension stays inert: no document gets the channel.
    return;
  }
  const char* key = nullptr;
  const char* property = nullptr;
  const char* token = nullptr;
  const char* object = nullptr;
  g_variant_get(variant, "(&s&s&s&s)", &key, &property, &token, &object);
  settings = pravela::shell::guarded(
      [&] {
        return new Settings{key, property, token, object};
      },
      nullptr);
  if (settings == nullptr) return;
  query_world = webkit_script_world_new();
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
