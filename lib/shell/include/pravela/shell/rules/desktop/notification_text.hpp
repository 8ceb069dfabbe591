// A notification's title and body are plain text, whatever the page wrote. Some notification
// services read the body as markup (links, images, bold), so that a page's "<a href=…>" or
// "<img src=…>" would be followed or fetched, and "R&D: 3 < 5" shown wrong or dropped. Every
// back-end asks here how to hand its service the page's text.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pravela::shell {

enum class BodyReading { PlainText, Markup };

// The freedesktop service's answer to GetCapabilities: "body-markup" means it reads markup.
BodyReading body_reading(std::span<const std::string> capabilities);

// The body as the service must get it so that it shows the page's text as written: with '&',
// '<' and '>' escaped where the service reads markup. The text is already cut to its limit,
// so an escape never counts against it. (Summaries are plain text for every service: they
// never come here.)
std::string notification_body(std::string_view text, BodyReading reading);

}  // namespace pravela::shell
