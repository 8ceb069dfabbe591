// What the shell knows of the documents in a window's page besides the top one, so that a
// request the engine does not attribute to a frame is judged as the document that may have made
// it (pravela/shell/rules/page/asking_document.hpp). The web-process extension reports each frame document
// of another origin than the top's before its scripts run. A page restored from the page cache
// brings its frames back without a new report: what was seen is kept with its history item.
#pragma once

#include <optional>

#include "pravela/url/url.hpp"

namespace pravela::shell::gtk {

struct WindowEntry;

void note_other_origin_document(WindowEntry& entry);
// A new top document: what is known of the page is what its history item kept, if anything.
void note_page_committed(WindowEntry& entry);
// The same document under a new history item (pushState, a fragment).
void note_same_document_change(WindowEntry& entry);

// The document that asks, for requests whose frame the engine does not name.
std::optional<url::Url> asking_document_of(const WindowEntry& entry);

}  // namespace pravela::shell::gtk
