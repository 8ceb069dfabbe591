// The form in which an address is handed to the system's opener. On Windows the system puts it
// into the handler's registered command line (`... /m "%1"`), and elsewhere a handler may pass it
// through a shell: a quote or a space the address kept (the URL format keeps them in a mailto:,
// tel: or sms: address) would end the argument there and start new ones.
#pragma once

#include <string>
#include <string_view>

namespace pravela::shell {

// `address` with every character that a command line or a shell could read as a separator or a
// quote percent-encoded, as a browser does before it hands an address over: '"', space, '<',
// '>', '^', '`', '|', every control character (C0, DEL and the C1 range written as UTF-8), and
// a '%' that does not begin an escape of two hex digits. What the address means is unchanged:
// the handler decodes these as any other escape.
std::string address_for_handler(std::string_view address);

}  // namespace pravela::shell
