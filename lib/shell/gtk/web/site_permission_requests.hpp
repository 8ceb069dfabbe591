// A page's requests for the computer's features (location, camera, clipboard ...) and its
// permission queries, answered by the site-permission rules: a question in the window's own
// dialog for the program's pages, the remembered answer after that, a refusal for the rest.
#pragma once

namespace pravela::shell::gtk {

struct WindowEntry;

void connect_permission_requests(WindowEntry& entry);

}  // namespace pravela::shell::gtk
