// Starting with the user's session on Linux: the XDG autostart file in the user's
// configuration folder, named after the program's identifier.
#pragma once

#include <string>

#include "pravela/shell/error.hpp"

namespace pravela::shell::gtk {

class LoginEntry {
 public:
  LoginEntry(std::string identifier, std::string product_name);

  // Whether the file is there and a session would start the program with it.
  Result<bool> enabled() const;
  // Writes the file (with the running program's path) or removes it.
  Status set_enabled(bool on) const;

 private:
  std::string identifier_;
  std::string product_name_;
  std::string path_;
};

}  // namespace pravela::shell::gtk
