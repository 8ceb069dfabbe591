/*
 * Gathers what the program installs and, in build(), passes it to a FakeApp that exists from
 * construction on, so its state registry can be used before the build. The runner shares ownership
 * of that app, runs the setup hook once and reports an exit code. When another instance is marked
 * as running and a guard is installed, the app is never started and the runner has nothing to do.
 */
#include "internal.hpp"

#include "pravela/shell/plumbing/app_assembly.hpp"

namespace pravela::shell::fake {

FakeAppBuilder::FakeAppBuilder() : app_(std::make_shared<FakeApp>()) {}
FakeAppBuilder::~FakeAppBuilder() = default;

void FakeAppBuilder::install(Facility facility) {
  facilities_.push_back(std::move(facility));
}

StateRegistry& FakeAppBuilder::state() {
  return app_->state();
}

void FakeAppBuilder::set_command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
}

void FakeAppBuilder::set_ui_thread_commands(UiThreadCommands commands) {
  ui_thread_commands_ = std::move(commands);
}

void FakeAppBuilder::set_setup(SetupHook hook) {
  setup_ = std::move(hook);
}

void FakeAppBuilder::set_window_listener(WindowListener listener) {
  listener_ = std::move(listener);
}

void FakeAppBuilder::set_command_line(std::vector<std::string> argv, std::string cwd) {
  argv_ = std::move(argv);
  cwd_ = std::move(cwd);
}

Result<std::unique_ptr<Runner>> FakeAppBuilder::build(const ShellConfig& config,
                                                      PermissionTable permissions) {
  // Both failures return before config_ and permissions_ are set, so after a failed first build
  // those stay empty.
  if (build_failure_) return fail(*build_failure_);
  if (Status texts = install_texts(config); !texts) return failure_of(texts);
  config_ = config;
  // Kept as a copy, because the original is moved into the app below while tests still read this
  // one.
  permissions_ = permissions;
  bool guarded = false;
  for (const Facility& facility : facilities_) {
    guarded = guarded || std::holds_alternative<SingleInstanceGuard>(facility);
  }
  // The guard acts first: a second process forwards its command line and touches nothing else.
  if (guarded && other_instance_) {
    forwarded_ = ForwardedLaunch{argv_, cwd_};
    return std::unique_ptr<Runner>(new FakeRunner(app_, setup_, /*ended_in_build=*/true));
  }
  app_->start(config, std::move(permissions), facilities_, handler_, ui_thread_commands_, argv_,
              listener_);
  return std::unique_ptr<Runner>(new FakeRunner(app_, setup_, /*ended_in_build=*/false));
}

FakeRunner::FakeRunner(std::shared_ptr<FakeApp> app, SetupHook setup, bool ended_in_build)
    : app_(std::move(app)), setup_(std::move(setup)), ended_in_build_(ended_in_build) {}

int FakeRunner::run() {
  if (ended_in_build_) return 0;
  if (!ran_) {
    // Set before the hook runs, so a later run() skips setup and only reports the exit code.
    ran_ = true;
    // The scope ends with this block, before the exit code is read. In Immediate mode a task that
    // setup spawned and that calls exit(3) therefore makes run() answer 3.
    FakeApp::EventScope scope(*app_);
    Status ready = setup_ ? setup_(*app_) : Status{};
    if (!ready) {
      app_->fatal_ = "Failed to setup app: " + ready.error().text;
      return 1;
    }
  }
  return app_->exit_code().value_or(FakeApp::kStillRunning);
}

}  // namespace pravela::shell::fake
