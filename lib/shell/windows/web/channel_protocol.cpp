#include "web/channel_protocol.hpp"

#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "pravela_windows_channel_scripts.hpp"

namespace pravela::shell::windows {
namespace {

// No command name comes near this many UTF-16 units; the script refuses a longer one itself, so
// that the page's promise settles. The host's bound is in UTF-8 bytes, at most three a unit, so
// every name the script lets through is read and answered.
constexpr std::size_t kMaxCommandName = 256;
constexpr std::size_t kMaxCommandBytes = 3 * kMaxCommandName;
// No token comes near this; a longer one is not the object's.
constexpr std::size_t kMaxToken = 64;

// The page-facing object's script, embedded from scripts/shell/channel_webview2.js.
constexpr std::string_view kChannelScriptFile = "scripts/shell/channel_webview2.js";

std::optional<std::string> text_member(const nlohmann::json& message, const char* name,
                                       std::size_t longest) {
  auto found = message.find(name);
  if (found == message.end() || !found->is_string()) return std::nullopt;
  std::string text = found->get<std::string>();
  if (text.size() > longest) return std::nullopt;
  return text;
}

}  // namespace

std::string channel_script() {
  std::optional<std::span<const unsigned char>> file = channel_scripts::find(kChannelScriptFile);
  if (!file) return {};  // a build without it: channel windows get no object, and no call comes
  std::string script(reinterpret_cast<const char*>(file->data()), file->size());
  return script + "(" + nlohmann::json(std::string(kChannelObjectName)).dump() + ", " +
         std::to_string(kMaxCommandName) + ");\n";
}

std::optional<ChannelMessage> read_channel_message(std::string_view json) {
  nlohmann::json message = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  std::optional<std::string> kind = text_member(message, "kind", 16);
  std::optional<std::string> token = text_member(message, "token", kMaxToken);
  if (!kind || !token || token->empty()) return std::nullopt;
  ChannelMessage read;
  read.token = std::move(*token);
  if (*kind == "hello" || *kind == "resume") {
    read.kind = *kind == "hello" ? ChannelMessage::Kind::Hello : ChannelMessage::Kind::Resume;
    return read;
  }
  if (*kind != "call") return std::nullopt;
  auto id = message.find("id");
  std::optional<std::string> command = text_member(message, "command", kMaxCommandBytes);
  std::optional<std::string> arguments =
      text_member(message, "args", std::numeric_limits<std::size_t>::max());
  if (id == message.end() || !id->is_number_unsigned() || !command || !arguments) {
    return std::nullopt;
  }
  read.kind = ChannelMessage::Kind::Call;
  read.id = id->get<std::uint64_t>();
  read.command = std::move(*command);
  read.arguments_json = std::move(*arguments);
  return read;
}

std::string channel_reply(const std::string& token, std::uint64_t id, const CommandReply& reply) {
  nlohmann::ordered_json answer;
  answer["token"] = token;
  answer["id"] = id;
  answer["ok"] = reply.has_value();
  if (reply) {
    answer["result"] = *reply;
  } else {
    answer["error"] = reply.error().text;
  }
  // Error texts of the platform may hold anything; they still reach the page.
  return answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace pravela::shell::windows
