// The program's small files in the user's configuration folder (window placement, site
// permissions), on Windows: read only when they are what they should be, written so that a crash
// never leaves a torn file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pravela/shell/error.hpp"

namespace pravela::shell::windows {

// The file's text, empty when there is no file; refused, with the reason, for anything that is
// not a plain file of at most `max_size` bytes (a pipe or a device would hold the program, a huge
// file would be read without end; a link is not followed).
Result<std::string> read_own_file(const std::wstring& path, std::size_t max_size);

// Through a temporary file in the same folder (".tmp" and eight hexadecimal digits), flushed and
// moved over the old one; the folder is created.
Status write_file_atomically(const std::wstring& path, std::string_view text);

// Moves a file refused at reading out of the way, under the first free name of "<path>.invalid",
// "<path>.invalid-2" ..., never over anything.
Status keep_aside(const std::wstring& path);

}  // namespace pravela::shell::windows
