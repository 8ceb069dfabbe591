#include "common/no_replace_move.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace pravela::shell::gtk {

int move_without_replacing(int from_dir, const char* from, int to_dir, const char* to) {
  if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::linkat(from_dir, from, to_dir, to, 0) != 0) return -1;
  (void)::unlinkat(from_dir, from, 0);  // the new name holds it now; a leftover old one is harmless
  return 0;
}

}  // namespace pravela::shell::gtk
