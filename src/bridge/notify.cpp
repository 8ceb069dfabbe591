#include "bridge/notify.hpp"

#include <expected>

#include "bridge/desktop_commands.hpp"

namespace pravela::bridge {
namespace {

// A continuation byte of UTF-8 (10xxxxxx) never starts a scalar value.
bool continues_sequence(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

}  // namespace

std::string first_scalar_values(std::string_view text, std::size_t limit) {
  // The channel hands over valid UTF-8 only (its JSON reader refuses anything else), so
  // counting the bytes that start a sequence counts scalar values.
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (continues_sequence(text[at])) continue;
    if (seen == limit) return std::string(text.substr(0, at));
    ++seen;
  }
  return std::string(text);
}

shell::Status notify(shell::App& app, NotificationLimiter& limiter, std::string_view title,
                     std::string_view body) {
  if (!limiter.admit()) return shell::fail(std::string(kTooManyNotificationsText));
  return app.show_notification(first_scalar_values(title, kTitleLimit),
                               first_scalar_values(body, kBodyLimit));
}

shell::CommandReply NotifyCommand::run(shell::App& app, const shell::CommandCall& call) {
  shell::Result<std::string> title = call.arguments.required_string("title");
  if (!title) return shell::failure_of(title);
  shell::Result<std::string> body = call.arguments.required_string("body");
  if (!body) return shell::failure_of(body);
  NotificationLimiter* limiter = app.state().get<NotificationLimiter>();
  // The program registers one at assembly; without it nothing would hold a flood back.
  if (limiter == nullptr) return shell::fail("o limite de notificações não foi instalado");
  return reply_to_page(notify(app, *limiter, *title, *body));
}

}  // namespace pravela::bridge
