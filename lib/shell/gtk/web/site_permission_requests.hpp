// A page's requests for the computer's features (location, camera, clipboard ...) and its
// permission queries, answered by the site-permission rules for the document that asks: a
// question in a dialog modal to the window for the program's pages, one at a time, the
// remembered answer after that, a refusal for the rest.
#pragma once

namespace pravela::shell::gtk {

struct WindowEntry;

void connect_permission_requests(WindowEntry& entry);

// The page that asked is leaving: its questions are refused for now, not remembered, and close.
// The window going out of sight does the same by itself.
void withdraw_permission_questions(WindowEntry& entry);

}  // namespace pravela::shell::gtk
