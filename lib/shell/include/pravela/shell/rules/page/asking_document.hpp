// Which document asks for something of the computer or of the desktop (a feature such as the
// location, a new window): a rule about a page judges that document, never the window around it.
#pragma once

#include <optional>

#include "pravela/url/url.hpp"

namespace pravela::shell {

// What the back-end knows of the documents in a window's page besides the top one.
enum class OtherDocuments {
  None,     // every document in the page has the top document's origin
  Present,  // some document of another origin is, or was, in the page
};

// The document that asks: the one the engine names, where it names one (WebView2 names the
// requesting frame). Where the engine names none (WebKitGTK tells neither a permission request's
// nor a new window's frame), the window's top document is taken as the asker only while nothing
// of another origin is in the page: any document could then be the one that asks, and nullopt
// says that nobody can be named. Callers judge an unnamed asker as a foreign page.
std::optional<url::Url> asking_document(const std::optional<url::Url>& named,
                                        const std::optional<url::Url>& top, OtherDocuments others);

}  // namespace pravela::shell
