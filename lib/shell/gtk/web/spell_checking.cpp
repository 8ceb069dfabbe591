#include "web/spell_checking.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/rules/page/site_permissions.hpp"
#include "pravela/shell/rules/page/spelling.hpp"
#include "web/window_entry.hpp"

namespace pravela::shell::gtk {
namespace {

constexpr char kWorld[] = "pravela-shell";
constexpr char kHandler[] = "pravelaEditing";
// On the context: the dictionaries loaded so far (a std::vector<std::string>).
constexpr const char* kLoadedKey = "pravela-spelling-dictionaries";

// Every frame of a web page reports its first focused field once, with its own address and the
// language its document declares (the program's failure page, no web page, runs nothing). Text
// fields of the kinds people write words in; a password never.
constexpr char kFocusScript[] = R"((() => {
  if (!/^https?:$/.test(location.protocol)) return;
  const writable = (e) => e instanceof Element && (e.isContentEditable ||
      e.localName === 'textarea' ||
      (e.localName === 'input' && ['text', 'search', ''].includes(e.getAttribute('type') || '')));
  const focused = (event) => {
    if (!writable(event.target)) return;
    document.removeEventListener('focusin', focused, true);
    const root = document.documentElement;
    window.webkit.messageHandlers.pravelaEditing.postMessage(
        {address: location.href, lang: root ? root.lang : ''});
  };
  document.addEventListener('focusin', focused, true);
})();)";

// The dictionaries the system has, by name ("pt_BR"): where the engine's spelling library
// finds hunspell's.
std::vector<std::string> installed_dictionaries() {
  std::set<std::string> names;
  for (const char* folder :
       {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts"}) {
    GDir* dir = g_dir_open(folder, 0, nullptr);
    if (dir == nullptr) continue;
    while (const gchar* file = g_dir_read_name(dir)) {
      std::string name(file);
      if (name.size() > 4 && name.ends_with(".dic")) names.insert(name.substr(0, name.size() - 4));
    }
    g_dir_close(dir);
  }
  return {names.begin(), names.end()};
}

std::string user_locale() {
  const gchar* const* names = g_get_language_names();
  return names != nullptr && names[0] != nullptr ? names[0] : "";
}

void delete_names(gpointer names) {
  delete static_cast<std::vector<std::string>*>(names);
}

// Adds what the page's language asks for to what is loaded; the engine is told only when the
// list grows.
void need_dictionaries(WebKitWebContext* context, const std::string& page_language) {
  static const std::vector<std::string> installed = installed_dictionaries();
  auto* loaded =
      static_cast<std::vector<std::string>*>(g_object_get_data(G_OBJECT(context), kLoadedKey));
  std::vector<std::string> wanted = spelling_dictionaries(user_locale(), page_language, installed);
  std::vector<std::string> names = loaded != nullptr ? *loaded : std::vector<std::string>();
  bool added = loaded == nullptr;
  for (const std::string& name : wanted) {
    if (std::ranges::find(names, name) != names.end()) continue;
    names.push_back(name);
    added = true;
  }
  if (!added) return;
  std::vector<const gchar*> languages;
  for (const std::string& name : names) languages.push_back(name.c_str());
  languages.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, languages.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  g_object_set_data_full(G_OBJECT(context), kLoadedKey,
                         new std::vector<std::string>(std::move(names)), &delete_names);
}

std::string string_member(JSCValue* object, const char* name) {
  if (object == nullptr || !jsc_value_is_object(object)) return "";
  auto member = adopt_object(jsc_value_object_get_property(object, name));
  if (!member || !jsc_value_is_string(member.get())) return "";
  GCharPtr text(jsc_value_to_string(member.get()));
  return text ? text.get() : "";
}

// The panel's language counts; a foreign page's does not choose the user's dictionaries.
std::string language_of_program_page(const WindowEntry& entry, JSCValue* message) {
  std::optional<url::Url> page = url::parse(string_member(message, "address"));
  bool own = page && may_ask_for_permissions(entry.context->permissions, entry.label, *page,
                                             entry.channel_window);
  return own ? string_member(message, "lang") : "";
}

void on_editing(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) noexcept {
  auto& entry = *static_cast<WindowEntry*>(data);
  JSCValue* message = result != nullptr ? webkit_javascript_result_get_js_value(result) : nullptr;
  need_dictionaries(webkit_web_view_get_context(entry.view),
                    language_of_program_page(entry, message));
}

}  // namespace

void watch_editable_focus(WindowEntry& entry) {
  if (!entry.channel_window) return;  // a popup runs its opener's content manager
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(entry.view);
  UnrefPtr<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new_for_world(
      kFocusScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kHandler, kWorld);
  g_signal_connect(manager, (std::string("script-message-received::") + kHandler).c_str(),
                   G_CALLBACK(on_editing), &entry);
}

void forget_editable_focus(WindowEntry& entry) {
  if (!entry.channel_window || entry.view == nullptr) return;
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(entry.view);
  g_signal_handlers_disconnect_by_data(manager, &entry);
}

}  // namespace pravela::shell::gtk
