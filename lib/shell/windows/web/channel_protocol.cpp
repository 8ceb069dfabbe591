#include "web/channel_protocol.hpp"

#include <nlohmann/json.hpp>

namespace pravela::shell::windows {
namespace {

// No command name or token comes near these; longer ones are not the object's messages.
constexpr std::size_t kMaxCommandName = 256;
constexpr std::size_t kMaxToken = 64;

// The page-facing object. Everything it uses is captured before any page script runs, so a page
// that replaces Promise, JSON or the host's methods later changes nothing; the pending calls are
// kept in an object without a prototype, which no page can reach into. The rejection value is the
// error text itself.
constexpr char kChannelScript[] = R"js(
(function (name) {
  'use strict';
  if (window !== window.top) return;
  var host = window.chrome && window.chrome.webview;
  if (!host || typeof host.postMessage !== 'function') return;
  var post = host.postMessage.bind(host), listen = host.addEventListener.bind(host);
  var P = Promise, parse = JSON.parse, quote = JSON.stringify, freeze = Object.freeze,
      define = Object.defineProperty, make = Object.create;
  var random = new Uint32Array(4);
  crypto.getRandomValues(random);
  var token = random[0].toString(16) + '-' + random[1].toString(16) + '-' +
              random[2].toString(16) + '-' + random[3].toString(16);
  var pending = make(null), next = 1;
  listen('message', function (event) {
    var answer = event.data;
    if (answer === null || typeof answer !== 'object' || answer.token !== token) return;
    var call = pending[answer.id];
    if (!call) return;
    delete pending[answer.id];
    if (answer.ok !== true) { call.reject(String(answer.error)); return; }
    var value;
    try { value = parse(answer.result); } catch (e) {
      call.reject('the host answered text that is not JSON'); return;
    }
    call.resolve(value);
  });
  post({ kind: 'hello', token: token });
  window.addEventListener('pageshow', function (event) {
    if (event.persisted) post({ kind: 'resume', token: token });
  });
  var invoke = function invoke(command, args) {
    return new P(function (resolve, reject) {
      if (typeof command !== 'string') { reject('the command name must be a string'); return; }
      var text;
      try { text = args === undefined ? 'null' : quote(args); } catch (e) {
        reject('the arguments of ' + command + ' cannot be written as JSON'); return;
      }
      if (typeof text !== 'string') text = 'null';
      var id = next++;
      pending[id] = { resolve: resolve, reject: reject };
      post({ kind: 'call', token: token, id: id, command: command, args: text });
    });
  };
  var channel = freeze(define({}, 'invoke', { value: freeze(invoke), enumerable: true }));
  define(window, name, { value: channel, writable: false, configurable: false, enumerable: false });
})
)js";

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
  return std::string(kChannelScript) + "(" +
         nlohmann::json(std::string(kChannelObjectName)).dump() + ");\n";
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
  std::optional<std::string> command = text_member(message, "command", kMaxCommandName);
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
