#include <atomic>
#include <string>

#include "internal.hpp"

namespace pravela::url {
namespace {

// Each opaque origin gets its own id so that it equals only itself and its copies.
std::atomic<std::uint64_t> next_opaque_id{1};

}  // namespace

Origin Origin::opaque() {
  Origin origin;
  origin.opaque_id_ = next_opaque_id.fetch_add(1, std::memory_order_relaxed);
  return origin;
}

Origin Origin::tuple(std::string scheme, std::string host, std::optional<std::uint16_t> port) {
  Origin origin;
  origin.scheme_ = std::move(scheme);
  origin.host_ = std::move(host);
  // A default port is no port: "https://a:443" and "https://a" are one origin.
  const auto default_port = detail::default_port(detail::scheme_type(origin.scheme_));
  origin.port_ = port == default_port ? std::nullopt : port;
  return origin;
}

// https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin
std::string Origin::serialize() const {
  if (is_opaque()) return "null";
  std::string out = scheme_ + "://" + host_;
  if (port_) {
    out += ':';
    out += std::to_string(*port_);
  }
  return out;
}

// https://html.spec.whatwg.org/multipage/browsers.html#same-origin
bool operator==(const Origin& a, const Origin& b) {
  if (a.is_opaque() || b.is_opaque()) return a.opaque_id_ == b.opaque_id_;
  return a.scheme_ == b.scheme_ && a.host_ == b.host_ && a.port_ == b.port_;
}

}  // namespace pravela::url
