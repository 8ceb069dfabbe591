// What the system's handlers may be given. Every road that hands an address to them (the
// `open_outside` command, the outside-link route) asks the same question here.
#pragma once

#include "pravela/url/url.hpp"

namespace pravela::config {

// A mailto: address whose header fields name `attach` or `attachment` (fields split on '&' and
// ';', the name percent-decoded, in any letter case, read without the characters that show
// nothing and also as cut at a NUL): several mail programs attach the local file such a field names
// to the new message, so a page could send the user's files away with one click. Such an address is
// refused whole rather than rewritten, so that no reading of its fields here can disagree with
// the mail program's own.
bool asks_for_local_files(const url::Url& address);

}  // namespace pravela::config
