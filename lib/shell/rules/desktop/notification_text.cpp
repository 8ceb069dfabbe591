/*
 * Decides from a list of capabilities whether a notification's body is read as markup, and escapes
 * the text just for that case, so that it reads literally either way.
 */
#include "pravela/shell/rules/desktop/notification_text.hpp"

#include <algorithm>

namespace pravela::shell {

BodyReading body_reading(std::span<const std::string> capabilities) {
  return std::ranges::find(capabilities, "body-markup") != capabilities.end()
             ? BodyReading::Markup
             : BodyReading::PlainText;
}

std::string notification_body(std::string_view text, BodyReading reading) {
  // A reader of plain text would show the entities themselves, so nothing is escaped for it.
  if (reading == BodyReading::PlainText) return std::string(text);
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace pravela::shell
