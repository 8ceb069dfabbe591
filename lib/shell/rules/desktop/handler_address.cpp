/*
 * Rewrites an address so that control characters, the separators listed below and stray percent
 * signs become percent escapes. Other bytes pass unchanged, escapes already present included, so
 * running the result through again changes nothing.
 */
#include "pravela/shell/rules/desktop/handler_address.hpp"

#include <cctype>
#include <cstddef>

namespace pravela::shell {
namespace {

constexpr std::string_view kSeparators = "\" <>^`|";
// The UTF-8 lead byte of U+0080..U+00BF, and the continuation bytes that make that C1 range.
constexpr unsigned char kLatin1Lead = 0xC2;
constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;

bool is_hex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Both digits must lie inside the text: "%41" is an escape, while a "%4" at the end is not, and
// its percent sign becomes "%25".
bool begins_escape(std::string_view text, std::size_t at) {
  return at + 2 < text.size() && is_hex(text[at + 1]) && is_hex(text[at + 2]);
}

bool is_c0_or_del(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// U+0085 is the bytes C2 85 and matches; U+00A0 is C2 A0, past the range, and is left alone.
bool begins_c1(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || static_cast<unsigned char>(text[at]) != kLatin1Lead) return false;
  const auto next = static_cast<unsigned char>(text[at + 1]);
  return next >= kFirstC1 && next <= kLastC1;
}

void append_escaped(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += '%';
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

}  // namespace

std::string address_for_handler(std::string_view address) {
  std::string out;
  out.reserve(address.size());
  for (std::size_t at = 0; at < address.size(); ++at) {
    const auto byte = static_cast<unsigned char>(address[at]);
    if (begins_c1(address, at)) {
      append_escaped(out, byte);
      // Advancing here consumes the continuation byte, which the loop would otherwise copy out
      // raw.
      append_escaped(out, static_cast<unsigned char>(address[++at]));
    } else if (is_c0_or_del(byte) || kSeparators.find(address[at]) != std::string_view::npos ||
               (address[at] == '%' && !begins_escape(address, at))) {
      append_escaped(out, byte);
    } else {
      out += address[at];
    }
  }
  return out;
}

}  // namespace pravela::shell
