// The program's small files in the user's configuration folder (window placement, zoom): read
// only when they are what they should be, written so that a crash never leaves a torn file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {

// The file's text; empty for a missing or unreadable file and for anything that is not a
// regular file of at most max_size bytes (a pipe would block, a link to a device never ends).
std::string read_small_file(const std::string& path, std::size_t max_size);

// Through a temporary file in the same folder, flushed to disk and renamed over the old one;
// the folder is created (0700) and the file is 0600.
Status write_file_atomically(const std::string& path, std::string_view text);

// Removes the temporary files of writes that were cut short (the process killed between
// creating one and renaming it): regular files named after the file plus a dot and six
// letters or digits, in its folder.
void remove_interrupted_writes(const std::string& path);

}  // namespace pravela::shell::gtk
