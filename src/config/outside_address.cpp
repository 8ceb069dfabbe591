#include "config/outside_address.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "config/invisible_characters.hpp"

namespace pravela::config {
namespace {

constexpr std::string_view kAttachmentFields[] = {"attach", "attachment"};

constexpr int kHexLetterBase = 10;  // the value of the hex digit 'a'

int hex_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + kHexLetterBase;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + kHexLetterBase;
  return -1;
}

// One round of percent-decoding; a '%' not followed by two hex digits stays as it is.
std::string percent_decoded(std::string_view text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 2 < text.size()) {
      const int high = hex_value(text[at + 1]);
      const int low = hex_value(text[at + 2]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        at += 2;
        continue;
      }
    }
    decoded += text[at];
  }
  return decoded;
}

// Decoded until nothing changes: a program that decodes a name twice must not find a field
// that one round of decoding hid here.
std::string fully_decoded(std::string_view text) {
  std::string current(text);
  for (;;) {
    std::string next = percent_decoded(current);
    if (next == current) return current;
    current = std::move(next);
  }
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_attachment_name(std::string_view name) {
  for (std::string_view attachment : kAttachmentFields) {
    if (equals_ignoring_ascii_case(name, attachment)) return true;
  }
  return false;
}

// A field name as a mail program might read it: decoded, with every character that shows
// nothing (see invisible_characters.hpp) dropped; and, for a program written in C, cut at the
// first NUL as well.
bool is_attachment_field(std::string_view field) {
  const std::string name = fully_decoded(field.substr(0, field.find('=')));
  const std::string_view up_to_nul = std::string_view(name).substr(0, name.find('\0'));
  return is_attachment_name(without_invisible_characters(name)) ||
         is_attachment_name(without_invisible_characters(up_to_nul));
}

// Where a field ends: '&' as the address format says, and ';' as several mail programs split.
bool ends_field(char c) {
  return c == '&' || c == ';';
}

}  // namespace

bool asks_for_local_files(const url::Url& address) {
  if (address.scheme() != "mailto") return false;
  // The fields as the handler gets them: everything after the first '?', the fragment
  // included, since a mail program need not know that '#' ends a query.
  const std::string href = address.href();
  const std::size_t query = href.find('?');
  if (query == std::string::npos) return false;
  std::string_view fields = std::string_view(href).substr(query + 1);
  for (;;) {
    const auto end = std::ranges::find_if(fields, ends_field);
    const auto length = static_cast<std::size_t>(end - fields.begin());
    if (is_attachment_field(fields.substr(0, length))) return true;
    if (end == fields.end()) return false;
    fields.remove_prefix(length + 1);
  }
}

}  // namespace pravela::config
