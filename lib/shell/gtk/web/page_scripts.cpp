#include "web/page_scripts.hpp"

#include "common/gobject_ptr.hpp"

namespace pravela::shell::gtk {
namespace {

void add_script(WebKitUserContentManager* manager, const std::string& source) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

std::string gated_script(const std::string& source, const std::string& gate_property,
                         const std::string& gate_token) {
  // A block, not a function: no wrapper function exists that page code could reach (through
  // a caller chain) to read the gate out of its source. The line break before the closing
  // brace ends a trailing line comment of the script.
  return "if (window[\"" + gate_property + "\"] === \"" + gate_token + "\") {\n" + source + "\n}\n";
}

void add_page_scripts(WebKitUserContentManager* manager, const std::vector<std::string>& scripts,
                      const std::string& gate_property, const std::string& gate_token) {
  for (const std::string& source : scripts) {
    add_script(manager, gated_script(source, gate_property, gate_token));
  }
  add_script(manager, "delete window[\"" + gate_property + "\"];\n");
}

}  // namespace pravela::shell::gtk
