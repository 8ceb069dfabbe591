// Domain to ASCII: UTS #46 through ICU with the flags the URL Standard sets.
#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>

#include "icu_uts46.hpp"
#include "internal.hpp"

namespace pravela::url {
namespace {

// The errors ICU reports for checks the URL Standard turns off: CheckHyphens=false and
// VerifyDnsLength=false. ICU always runs those checks; only the result bits are ignored.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4 |
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

struct IdnaCloser {
  void operator()(UIDNA* idna) const { detail::icu_uts46()->close(idna); }
};

// One converter for the process: ICU documents UTS46 instances as immutable and safe to use
// from several threads at once.
const UIDNA* converter() {
  static const std::unique_ptr<UIDNA, IdnaCloser> instance{[]() -> UIDNA* {
    const detail::IcuUts46* icu = detail::icu_uts46();
    if (icu == nullptr) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = icu->open(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                            &status);
    return U_SUCCESS(status) ? idna : nullptr;
  }()};
  return instance.get();
}

// An ASCII domain is only lowercased: the Standard stopped running UTS #46 on ASCII input,
// so punycode labels that do not decode ("xn--a") pass through as written. Most hosts take
// this road.
bool needs_uts46(std::string_view domain) {
  for (char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// UTS #46 mappings newer than ICU 72's Unicode 15.0 data (for instance U+1E9E now maps to
// U+00DF, U+180E is now ignored, the Georgian capitals U+10A0.. now map to their small forms).
struct Update {
  char32_t code_point;
  const char* replacement;  // UTF-8; empty for an ignored code point
};
constexpr Update kUpdates[] = {
#include "idna_updates.inc"
};

// Decodes the UTF-8 sequence at text[i]; 0 length for a byte that starts no valid sequence.
std::pair<char32_t, std::size_t> decode_utf8(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || i + length > text.size()) return {0, 0};
  char32_t value = lead & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  return {value, length};
}

// The domain with the newer mappings applied; ICU's own mapping leaves their results alone.
std::string apply_updates(std::string_view domain) {
  std::string out;
  out.reserve(domain.size());
  for (std::size_t i = 0; i < domain.size();) {
    if (static_cast<unsigned char>(domain[i]) < 0x80) {
      out.push_back(domain[i++]);
      continue;
    }
    const auto [code_point, length] = decode_utf8(domain, i);
    if (length == 0) {
      out.push_back(domain[i++]);
      continue;
    }
    const auto* update = std::lower_bound(
        std::begin(kUpdates), std::end(kUpdates), code_point,
        [](const Update& entry, char32_t value) { return entry.code_point < value; });
    if (update != std::end(kUpdates) && update->code_point == code_point) {
      out += update->replacement;
    } else {
      out.append(domain.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::optional<std::string> uts46_to_ascii(std::string_view original) {
  const std::string updated = apply_updates(original);
  const std::string_view domain = updated;
  const UIDNA* idna = converter();
  if (idna == nullptr || domain.size() > INT_MAX / 4) return std::nullopt;
  std::string out(domain.size() * 2 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length = detail::icu_uts46()->name_to_ascii(
        idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
        static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    if ((info.errors & ~kIgnoredErrors) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

}  // namespace

// https://url.spec.whatwg.org/#concept-domain-to-ascii
std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::optional<std::string> result;
  if (needs_uts46(domain)) {
    result = uts46_to_ascii(domain);
    if (!result) return std::nullopt;
  } else {
    result.emplace(domain);
    for (char& c : *result) c = detail::ascii_lower(c);
  }
  if (result->empty() || detail::has_forbidden_domain_code_point(*result)) return std::nullopt;
  return result;
}

}  // namespace pravela::url
