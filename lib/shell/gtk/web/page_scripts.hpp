// The document-start scripts of a principal window, each behind the per-run gate.
#pragma once

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

namespace pravela::shell::gtk {

// One script as registered: it acts only when window[gate_property] is gate_token, which the
// web-process extension sets for the top-level documents of channel windows alone (popups run
// their opener's content manager, and must not run its scripts).
std::string gated_script(const std::string& source, const std::string& gate_property,
                         const std::string& gate_token);

// Adds the scripts in order, top frame only, at document start, then the shell's last script,
// which closes the gate before any page script runs.
void add_page_scripts(WebKitUserContentManager* manager, const std::vector<std::string>& scripts,
                      const std::string& gate_property, const std::string& gate_token);

}  // namespace pravela::shell::gtk
