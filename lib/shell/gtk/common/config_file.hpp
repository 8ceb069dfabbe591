// The program's small files in the user's configuration folder (window placement, zoom): read
// only when they are what they should be, written so that a crash never leaves a torn file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {

// The file's text, empty when there is no file; refused, with the reason, for anything that is not
// a readable regular file of at most max_size bytes (a pipe would block, a link to a device never
// ends, and a link is not followed at all).
Result<std::string> read_own_file(const std::string& path, std::size_t max_size);

// The same, for a file whose refusal needs no telling: refused is empty.
std::string read_small_file(const std::string& path, std::size_t max_size);

// Moves whatever stands at `path` (a file, a link, a folder) out of the way, under the first free
// name of "<path>.invalid", "<path>.invalid-2" ... and never over anything: the name it now has,
// or why it stays. Empty when nothing stands there any more.
Result<std::string> keep_aside(const std::string& path);

// Through a temporary file in the same folder, flushed to disk and renamed over the old one;
// the folder is created (0700) and the file is 0600.
Status write_file_atomically(const std::string& path, std::string_view text);

// Before the first write over a file that was refused at reading: keeps it aside and says where
// on the standard error, under `what` (the file's name for the user). False when it stays where
// it is: nothing may then be written over it.
bool keep_refused_file_aside(const std::string& path, std::string_view what);

// Removes the temporary files of writes that were cut short (the process killed between
// creating one and renaming it): regular files named after the file plus a dot and six
// letters or digits, in its folder.
void remove_interrupted_writes(const std::string& path);

}  // namespace pravela::shell::gtk
