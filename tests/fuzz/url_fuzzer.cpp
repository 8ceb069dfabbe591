// libFuzzer target for the URL library. Each input is a mode byte and up to three texts
// separated by a 0xFF byte (a byte no UTF-8 text holds); the sanitizers catch memory faults and
// undefined behaviour, the checks below the library's own invariants:
//  - the fast path and the state machine agree on every input the fast path takes;
//  - href read back through the getters is href, and parsing href gives href again;
//  - a tuple origin serializes to text that parses back to the same origin;
//  - every setter leaves a URL whose href parses back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.hpp"
#include "internal.hpp"
#include "pravela/url/pattern.hpp"
#include "pravela/url/url.hpp"

namespace pravela {
namespace {

using fuzz::broken;
using url::Url;

// href put back together from the getters' parts.
std::string reassembled(const Url& url) {
  std::string out = url.protocol();
  if (url.has_host()) {
    out += "//";
    if (url.has_credentials()) {
      out += url.username();
      if (!url.password().empty()) out += ":" + url.password();
      out += "@";
    }
    out += url.host();
  } else if (!url.has_opaque_path() && url.pathname().starts_with("//")) {
    out += "/.";
  }
  out += url.pathname();
  if (const auto query = url.query()) out += "?" + *query;
  if (const auto fragment = url.fragment()) out += "#" + *fragment;
  return out;
}

void check_url(const Url& url) {
  const std::string& href = url.href();
  if (reassembled(url) != href) broken("getters do not add up to href", href, reassembled(url));
  const auto again = pravela::url::parse(href);
  if (!again) broken("href does not parse", href);
  if (again->href() != href) broken("href is not stable", href, again->href());
  const auto origin = url.origin();
  if (!origin.is_opaque()) {
    const auto origin_url = pravela::url::parse(origin.serialize());
    if (!origin_url) broken("origin does not parse", origin.serialize());
    if (!(origin_url->origin() == origin)) broken("origin does not round-trip", origin.serialize());
  }
}

// Whatever the fast path accepts, the state machine must parse to the same URL.
void check_fast_path(std::string_view input) {
  Url fast;
  if (!pravela::url::try_fast_parse(input, fast)) return;
  pravela::url::detail::UrlRecord record;
  if (!pravela::url::run_basic_parser(input, nullptr, record, std::nullopt)) {
    broken("fast path took what the state machine refuses", input, fast.href());
  }
  const Url slow = pravela::url::detail::UrlCodec::make(record);
  if (slow.href() != fast.href())
    broken("fast path and state machine differ", fast.href(), slow.href());
  if (slow.hostname() != fast.hostname() || slow.pathname() != fast.pathname() ||
      slow.port() != fast.port() || slow.search() != fast.search() || slow.hash() != fast.hash() ||
      slow.host_kind() != fast.host_kind()) {
    broken("fast path and state machine differ in a component", input, fast.href());
  }
}

bool apply_setter(Url& url, unsigned which, std::string_view value) {
  switch (which % 10) {
    case 0:
      return url.set_href(value);
    case 1:
      return url.set_protocol(value);
    case 2:
      return url.set_username(value);
    case 3:
      return url.set_password(value);
    case 4:
      return url.set_host(value);
    case 5:
      return url.set_hostname(value);
    case 6:
      return url.set_port(value);
    case 7:
      return url.set_pathname(value);
    case 8:
      return url.set_search(value);
    default:
      return url.set_hash(value);
  }
}

}  // namespace
}  // namespace pravela

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pravela;
  if (size == 0) return 0;
  const unsigned mode = data[0];
  const auto parts = pravela::fuzz::split_texts(data + 1, size - 1, 3);
  const std::string_view first = parts[0];
  check_fast_path(first);

  const auto url = pravela::url::parse(first);
  if (url) check_url(*url);

  if (mode < 64) {
    // Parse the second text against the first as its base.
    if (url && parts.size() > 1) {
      const auto relative = pravela::url::parse(parts[1], &*url);
      if (relative) check_url(*relative);
    }
  } else if (mode < 192) {
    // One setter, or two in a row, on the first text's URL.
    if (url) {
      Url changed = *url;
      (void)apply_setter(changed, mode, parts.size() > 1 ? parts[1] : std::string_view{});
      check_url(changed);
      if (parts.size() > 2) {
        (void)apply_setter(changed, mode / 10, parts[2]);
        check_url(changed);
      }
    }
  } else {
    // The first text as a URL pattern, tested against the second as a URL.
    const auto pattern = pravela::url::UrlPattern::parse(first);
    if (pattern && parts.size() > 1) {
      (void)pattern->test(parts[1]);
      (void)pattern->protocol();
      (void)pattern->pathname();
    }
    (void)pravela::url::domain_to_ascii(first);
  }
  return 0;
}
