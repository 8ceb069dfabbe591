// Domain to ASCII: UTS #46 through ICU with the flags the URL Standard sets.
#include <unicode/uidna.h>

#include <climits>
#include <memory>

#include "internal.hpp"

namespace pravela::url {
namespace {

// The errors ICU reports for checks the URL Standard turns off: CheckHyphens=false and
// VerifyDnsLength=false. ICU always runs those checks; only the result bits are ignored.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4 |
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// One converter for the process: ICU documents UTS46 instances as immutable and safe to use
// from several threads at once.
const UIDNA* converter() {
  static const std::unique_ptr<UIDNA, IdnaCloser> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                      UIDNA_NONTRANSITIONAL_TO_ASCII |
                                      UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                  &status);
    return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? idna : nullptr);
  }();
  return instance.get();
}

// The Standard lets an ASCII domain without a punycode label skip UTS #46: the result is the
// domain lowercased. Most hosts take this road.
bool needs_uts46(std::string_view domain) {
  bool label_start = true;
  for (std::size_t i = 0; i < domain.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(domain[i]);
    if (c >= 0x80) return true;
    if (label_start && i + 3 < domain.size() && (c | 0x20) == 'x' &&
        (domain[i + 1] | 0x20) == 'n' && domain[i + 2] == '-' && domain[i + 3] == '-') {
      return true;
    }
    label_start = c == '.';
  }
  return false;
}

std::optional<std::string> uts46_to_ascii(std::string_view domain) {
  const UIDNA* idna = converter();
  if (idna == nullptr || domain.size() > INT_MAX / 4) return std::nullopt;
  std::string out(domain.size() * 2 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                               out.data(), static_cast<int32_t>(out.size()), &info, &status);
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
