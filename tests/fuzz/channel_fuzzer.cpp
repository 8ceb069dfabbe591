// libFuzzer target for the host command channel: the program started on the fake shell, with
// its permission table and command handler, and the channel fed calls with random commands,
// callers and argument texts. Workers and the UI thread are played by two queues that the input
// interleaves, so answers arrive in every order. Invariants:
//  - every call is answered exactly once, once both queues are empty;
//  - an answer is JSON text or a non-empty error text;
//  - a call answered at once with an error (refused, gone window, bad arguments) reached
//    neither the shell's commands nor the program, and changed nothing on the shell.
//
// The input is pairs of texts: a header (window, caller, command) and the argument JSON.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/startup.hpp"
#include "fuzz_input.hpp"
#include "pravela/config/permission_table.hpp"
#include "pravela/shell/plumbing/channel.hpp"
#include "pravela/shell/fake/fake_shell.hpp"
#include "pravela/shell/plumbing/permissions.hpp"

namespace pravela {
namespace {

using fuzz::check;

constexpr std::array<std::string_view, 4> kWindows = {"main", "backoffice", "popup-1", "gone"};
constexpr std::array<std::string_view, 6> kPages = {
    "https://pravela.test/panel/pedidos", "https://backoffice.pravela.test/clientes",
    "http://pravela.test/panel",          "https://other.test/",
    "https://pravela.test.other.test/",   "about:blank"};
constexpr std::array<std::string_view, 7> kCommands = {"notify",
                                                       "open_outside",
                                                       "set_badge",
                                                       shell::kStartDraggingCommand,
                                                       shell::kToggleMaximizeCommand,
                                                       shell::kPrintCommand,
                                                       "Notify"};

// The UI thread and the workers as two queues; the fuzzer decides which one runs next.
class Loop final : public shell::UiThread {
 public:
  bool is_current() const override { return on_ui_; }
  bool post(std::function<void()> job) override {
    ui_jobs_.push_back(std::move(job));
    return true;
  }
  void spawn(std::function<void()> task) { tasks_.push_back(std::move(task)); }
  std::size_t pending() const { return ui_jobs_.size() + tasks_.size(); }

  // Runs one job: a UI job when `ui_first` and one is waiting, else a task on a "worker".
  void step(bool ui_first) {
    const bool ui = !ui_jobs_.empty() && (ui_first || tasks_.empty());
    std::deque<std::function<void()>>& queue = ui ? ui_jobs_ : tasks_;
    if (queue.empty()) return;
    std::function<void()> job = std::move(queue.front());
    queue.pop_front();
    on_ui_ = ui;
    job();
    on_ui_ = true;
  }

 private:
  bool on_ui_ = true;
  std::deque<std::function<void()>> ui_jobs_;
  std::deque<std::function<void()>> tasks_;
};

struct World {
  shell::fake::FakeAppBuilder builder;
  Loop loop;
  int shell_commands_run = 0;
  int program_commands_run = 0;
  std::unique_ptr<shell::CommandChannel> channel;

  World() {
    std::ostringstream errors;
    builder.set_command_line({"pravela-desktop"});
    check(core::run_application(builder, errors) == shell::fake::FakeApp::kStillRunning,
          "the program does not start on the fake", errors.str());
    for (auto [label, address] : {std::pair<std::string_view, std::string_view>{
                                      "backoffice", "https://backoffice.pravela.test/"},
                                  {"popup-1", "https://pravela.test/panel/janela"}}) {
      shell::WindowSpec spec;
      spec.label = label;
      spec.initial_url = *url::parse(address);
      check(app().build_window(std::move(spec)).has_value(), "window not built", label);
    }
    shell::CommandHandler program = builder.command_handler();
    channel = std::make_unique<shell::CommandChannel>(
        app(), loop, config::permission_table(),
        [this, program](shell::App& running, const shell::CommandCall& call) {
          ++program_commands_run;
          return program(running, call);
        },
        [this](const shell::PageCall& call, shell::Window&) -> std::optional<shell::CommandReply> {
          if (call.command != shell::kStartDraggingCommand &&
              call.command != shell::kToggleMaximizeCommand &&
              call.command != shell::kPrintCommand) {
            return std::nullopt;
          }
          ++shell_commands_run;
          return std::string("null");
        },
        [this](std::function<void()> task) { loop.spawn(std::move(task)); });
  }

  shell::fake::FakeApp& app() { return builder.app(); }
};

World& world() {
  static World* made = new World();  // kept for the process: the fuzzer never tears it down
  return *made;
}

// Small deterministic choices from the input, for the interleaving.
class Choices {
 public:
  explicit Choices(std::string_view seed) {
    for (unsigned char c : seed) state_ = (state_ ^ c) * 0x100000001b3ULL;
  }
  bool next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return (state_ & 1) != 0;
  }

 private:
  std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

shell::PageCall make_call(World& w, std::string_view header, std::string_view arguments) {
  const unsigned char who = header.empty() ? 0 : static_cast<unsigned char>(header[0]);
  const unsigned char what = header.size() < 2 ? 0 : static_cast<unsigned char>(header[1]);
  shell::PageCall call;
  call.window_label = std::string(kWindows[who % kWindows.size()]);
  call.webview_label = call.window_label;
  call.top_level = (who & 0x80) == 0;
  const shell::fake::FakeWindowState* state = w.app().window(call.window_label);
  const url::Url shown = state ? state->url : *url::parse(kPages[0]);
  call.committed_page = shown;
  const unsigned page_choice = (who >> 2) % (kPages.size() + 2);
  if (page_choice < kPages.size()) {
    call.page = *url::parse(kPages[page_choice]);
  } else {
    call.page = shown;
  }
  if (what % 8 < kCommands.size()) {
    call.command = std::string(kCommands[what % 8]);
  } else {
    call.command = std::string(header.size() > 2 ? header.substr(2) : std::string_view());
  }
  call.arguments_json = std::string(arguments);
  return call;
}

void check_answer(const shell::CommandReply& answer, std::string_view command) {
  if (answer) {
    check(nlohmann::json::accept(*answer), "an answer that is not JSON", command, *answer);
  } else {
    check(!answer.error().text.empty(), "an empty error text", command);
  }
}

}  // namespace
}  // namespace pravela

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pravela;
  World& w = world();
  const auto parts = fuzz::split_texts(data, size, 16);
  Choices choices(std::string_view(reinterpret_cast<const char*>(data), size));
  w.app().clear_calls();

  struct Record {
    std::string command;
    int answers = 0;
    bool at_once = false;
    std::optional<shell::CommandReply> first{};
  };
  std::vector<std::shared_ptr<Record>> records;
  bool receiving = false;  // outlives every sink: all of them have run before the input ends
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    shell::PageCall call = make_call(w, parts[i], i + 1 < parts.size() ? parts[i + 1] : "{}");
    auto record = std::make_shared<Record>(Record{.command = call.command});
    records.push_back(record);

    const std::size_t calls_before = w.app().calls().size();
    const int reached_before = w.shell_commands_run + w.program_commands_run;
    const std::size_t pending_before = w.loop.pending();
    receiving = true;
    w.channel->receive(std::move(call), [record, &receiving](shell::CommandReply answer) {
      check_answer(answer, record->command);
      if (++record->answers == 1) {
        record->at_once = receiving;
        record->first = std::move(answer);
      }
    });
    receiving = false;
    if (record->at_once && !*record->first) {
      const std::string& text = record->first->error().text;
      check(w.shell_commands_run + w.program_commands_run == reached_before,
            "a call answered at once with an error reached a command", record->command, text);
      check(w.app().calls().size() == calls_before && w.loop.pending() == pending_before,
            "a call answered at once with an error changed something", record->command, text);
    }
    // Some jobs run between calls, so that calls overtake each other's answers.
    while (w.loop.pending() > 0 && choices.next()) w.loop.step(choices.next());
  }
  while (w.loop.pending() > 0) w.loop.step(choices.next());
  for (const auto& record : records) {
    check(record->answers == 1, "a call not answered exactly once", record->command,
          std::to_string(record->answers));
  }
  return 0;
}
