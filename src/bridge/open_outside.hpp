// Opening an address with the program the system associates with its scheme.
#pragma once

#include <string_view>

#include "pravela/shell/app.hpp"
#include "pravela/shell/error.hpp"

namespace pravela::bridge {

inline constexpr std::string_view kInvalidAddressText = "endereço inválido";
inline constexpr std::string_view kRefusedSchemeText = "o app não abre endereços ";

// Web addresses and the outside schemes only: no file, script or other local address ever
// reaches the system's handlers. The opener gets the parsed, normalized address.
shell::Status open_outside(shell::App& app, std::string_view url);

}  // namespace pravela::bridge
