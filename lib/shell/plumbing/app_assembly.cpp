/*
 * Gathers what a program configures for the shell into one AppAssembly, with helpers for the steps
 * around building and running it. The setters may be called in any order, since each fills its own
 * part of assembly_. take_assembly then installs the texts and moves the whole assembly out, so it
 * succeeds at most once per builder. LoopRunner likewise starts its loop once, and
 * check_facilities reports a kind of facility that is installed twice.
 */
#include "pravela/shell/plumbing/app_assembly.hpp"

#include <mutex>
#include <utility>
#include <variant>

namespace pravela::shell {

AssemblingBuilder::AssemblingBuilder(std::vector<std::string> argv) {
  assembly_.argv = std::move(argv);
}

void AssemblingBuilder::install(Facility facility) {
  assembly_.facilities.push_back(std::move(facility));
}

void AssemblingBuilder::set_command_handler(CommandHandler handler) {
  assembly_.command_handler = std::move(handler);
}

void AssemblingBuilder::set_ui_thread_commands(UiThreadCommands commands) {
  assembly_.ui_thread_commands = std::move(commands);
}

void AssemblingBuilder::set_setup(SetupHook hook) {
  assembly_.setup = std::move(hook);
}

void AssemblingBuilder::set_window_listener(WindowListener listener) {
  assembly_.window_listener = std::move(listener);
}

Status install_texts(const ShellConfig& config) {
  if (config.texts == nullptr) return fail("the program gave the shell no texts to show");
  // The table is passed on by reference and its address is kept, so it must outlive every later
  // text lookup.
  use_texts(*config.texts);
  return {};
}

Result<AppAssembly> AssemblingBuilder::take_assembly(const ShellConfig& config) {
  if (taken_) return fail("the application is already built");
  // Failing here leaves taken_ false and assembly_ untouched, so the caller may try again with a
  // config that has texts.
  if (Status texts = install_texts(config); !texts) return failure_of(texts);
  taken_ = true;
  return std::move(assembly_);
}

LoopRunner::LoopRunner(App& app, std::function<int()> run_loop)
    : app_(app), run_loop_(std::move(run_loop)) {}

int LoopRunner::run() {
  if (ran_) return 1;  // the loop runs once per application
  ran_ = true;
  return run_loop_();
}

void keep_until_exit(App* app) {
  static std::mutex mutex;
  static std::vector<App*> applications;
  std::lock_guard lock(mutex);
  applications.push_back(app);
}

const char* facility_name(const Facility& facility) {
  // Looked up by the variant's index, so the names must stand in the order of Facility's
  // alternatives. The assertion below compares the counts, not the order.
  static constexpr const char* kNames[] = {"single-instance guard", "deep-link component",
                                           "window-placement component", "opener facility",
                                           "notification facility"};
  static_assert(std::size(kNames) == std::variant_size_v<Facility>);
  return kNames[facility.index()];
}

Status check_facilities(const std::vector<Facility>& facilities) {
  std::vector<bool> seen(std::variant_size_v<Facility>, false);
  for (const Facility& facility : facilities) {
    if (seen[facility.index()]) {
      return fail(std::string("the ") + facility_name(facility) + " is installed twice");
    }
    seen[facility.index()] = true;
  }
  return {};
}

}  // namespace pravela::shell
