// The program's own small files in the user's folders (window placement, zoom): read with limits
// (a small plain file or nothing), written through a temporary file that replaces the old one
// only once it is complete and flushed.
#pragma once

#include <string>
#include <string_view>

#include "pravela/shell/error.hpp"

namespace pravela::shell::windows {

// The file's text; empty when there is no file. A link, a folder, a device or a file over
// `max_size` bytes is refused, as an unreadable one is.
Result<std::string> read_own_file(const std::wstring& path, long long max_size);
// Creates the folder.
Status write_file_atomically(const std::wstring& path, std::string_view text);
// Moves a file that was refused out of the way (to "<path>.invalid", or "-2"… when taken) so
// that the next write does not destroy what the user may want back.
Status keep_aside(const std::wstring& path);
// Removes the temporary files of writes that were cut short: plain files named after the file
// plus ".tmp" and eight hexadecimal digits, in its folder.
void remove_interrupted_writes(const std::wstring& path);

}  // namespace pravela::shell::windows
