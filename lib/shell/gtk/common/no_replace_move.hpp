// Moving a file to a new name without ever replacing what is there.
#pragma once

namespace pravela::shell::gtk {

// 0, or -1 with errno set (EEXIST when the new name is taken). Some file systems lack
// RENAME_NOREPLACE; a hard link is just as exclusive where they have those.
int move_without_replacing(int from_dir, const char* from, int to_dir, const char* to);

}  // namespace pravela::shell::gtk
