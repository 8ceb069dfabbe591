// Where a downloaded file goes and under which name. The shell always decides this itself: a
// name from a server or a page must stay one file inside the folder, fit the file system with
// every suffix a download adds, and never take the place of a file the user has. The back-end
// does only the file-system work: it finds which numbered alternative is free and moves the
// finished file there.
#pragma once

#include <string>
#include <string_view>

namespace pravela::shell {

// How many numbered alternatives a name has: " (1)" to " (9999)".
inline constexpr unsigned kMaxNameAlternatives = 9999;

// A file name that is safe to create inside a folder: no path separators, not "." or "..",
// not empty ("download"), valid UTF-8 (what is not becomes U+FFFD), short enough that the name
// with any suffix a download adds (an engine's temporary ones, a clash's " (n)") fits 255 bytes:
// cut on a character boundary, the extension kept and cut too when it alone is very long.
std::string safe_file_name(std::string_view suggested);

// A safe name that Windows also holds as one plain file in any folder: the characters it reserves
// become '_' (a ':' would name a stream of another file), and a device name before the first dot,
// in any case and with trailing spaces (CON, NUL, COM1, LPT9, and COM¹ to LPT³ with superscript
// digits, which Windows reserves as well), gets a '_' in front.
std::string windows_file_name(std::string name);

// The n-th alternative of a name on a clash: "name (n).ext"; the extension of "a.tar.gz" is
// ".tar.gz" and a leading dot is no extension (".profile" -> ".profile (1)"). The 0th is the
// name itself.
std::string numbered_name(std::string_view name, unsigned n);

// A download's destination: a folder and a safe name inside it.
struct DownloadPlace {
  std::string folder;
  std::string name;
  friend bool operator==(const DownloadPlace&, const DownloadPlace&) = default;
};

// Where a download goes unless its hook says otherwise: the downloads folder, under the name
// the server or page suggested, made safe.
DownloadPlace offered_place(std::string downloads_folder, std::string_view suggested);

// The hook was shown `proposed` (the offered place's first free path at that moment) and
// answered `wanted`, a path in the '/' form. Left as proposed, the offered place stands: what
// was free then proves nothing later, and the move at the end numbers from the name itself.
// Otherwise the file goes to `wanted`'s folder under its last component, made safe.
DownloadPlace chosen_place(const DownloadPlace& offered, std::string_view proposed,
                           std::string_view wanted);

}  // namespace pravela::shell
