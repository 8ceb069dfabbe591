/*
 * Decides whether a response is saved instead of shown: either the engine cannot show its type, or
 * its Content-Disposition asks for an attachment.
 */
#include "pravela/shell/rules/navigation/download_response.hpp"

#include <algorithm>
#include <cctype>

namespace pravela::shell {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

// The disposition type: the token before the first parameter.
std::string_view disposition_type(std::string_view value) {
  while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
  // Without a semicolon the whole value is kept; "attachment; filename=a.pdf" leaves "attachment".
  value = value.substr(0, value.find(';'));
  while (!value.empty() && is_space(value.back())) value.remove_suffix(1);
  return value;
}

// Lengths must match too. The casts matter because tolower is undefined for negative char values.
bool same_letters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool becomes_download(bool engine_shows_type, std::string_view content_disposition) {
  return !engine_shows_type || same_letters(disposition_type(content_disposition), "attachment");
}

}  // namespace pravela::shell
