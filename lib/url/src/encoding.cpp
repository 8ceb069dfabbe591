// The percent-encode sets and the small classification helpers the parser leans on.
#include "internal.hpp"

namespace pravela::url::detail {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(c | 0x20);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

// Runs of bytes that stay as they are are copied whole; most URLs are all such bytes.
void percent_encode(std::string_view input, EncodeSet set, std::string& out) {
  const char* run = input.data();
  const char* const end = run + input.size();
  for (const char* p = run; p != end; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (!in_encode_set(byte, set)) continue;
    out.append(run, static_cast<std::size_t>(p - run));
    percent_encode_byte(byte, set, out);
    run = p + 1;
  }
  out.append(run, static_cast<std::size_t>(end - run));
}

// https://url.spec.whatwg.org/#percent-decode
std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size()) {
      const int high = hex_value(input[i + 1]);
      const int low = hex_value(input[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(input[i]);
  }
  return out;
}

SchemeType scheme_type(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      if (scheme == "ws") return SchemeType::Ws;
      break;
    case 3:
      if (scheme == "wss") return SchemeType::Wss;
      if (scheme == "ftp") return SchemeType::Ftp;
      break;
    case 4:
      if (scheme == "http") return SchemeType::Http;
      if (scheme == "file") return SchemeType::File;
      break;
    case 5:
      if (scheme == "https") return SchemeType::Https;
      break;
    default:
      break;
  }
  return SchemeType::NotSpecial;
}

// https://url.spec.whatwg.org/#default-port
std::optional<std::uint16_t> default_port(SchemeType type) {
  switch (type) {
    case SchemeType::Http:
    case SchemeType::Ws:
      return 80;
    case SchemeType::Https:
    case SchemeType::Wss:
      return 443;
    case SchemeType::Ftp:
      return 21;
    case SchemeType::File:
    case SchemeType::NotSpecial:
      break;
  }
  return std::nullopt;
}

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && text[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::string_view text) {
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

}  // namespace pravela::url::detail
