/*
 * Lets one process per identifier and session own a mutex name, and passes the command lines of
 * later processes to it. claim() decides the role: the creator of the mutex opens a message-only
 * window, while a later process looks for that window and sends it a launch. On the receiving side
 * procedure() filters the message, accept() queues the launch and posts a wake-up, and
 * deliver_pending() hands the queue to the receiver on a later turn. The queue has no lock, since
 * all of this runs on the thread that owns the window.
 */
#include "app/single_instance.hpp"

#include <thread>

#include "common/wide.hpp"
#include "pravela/shell/plumbing/app_lifecycle.hpp"

namespace pravela::shell::windows {
namespace {

// Marks a WM_COPYDATA as a launch of this program ("PRVL"); anything else is not read.
constexpr ULONG_PTR kLaunchMessage = 0x5052564C;
constexpr UINT kDeliverLaunches = WM_APP + 2;
constexpr std::chrono::milliseconds kFindInterval{50};

// Names may hold anything but a backslash, which the session namespace reserves.
std::wstring name_part(const std::string& identifier) {
  std::wstring name = to_wide(identifier);
  for (wchar_t& c : name) {
    if (c == L'\\') c = L'_';
  }
  return name;
}

// The first call answers the length with the terminating null, the second without it: for C:\Temp
// 8, then 7, so the resize drops the null.
std::string current_directory() {
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return {};
  std::wstring folder(needed, L'\0');
  DWORD written = GetCurrentDirectoryW(needed, folder.data());
  folder.resize(written);
  return to_utf8(folder);
}

}  // namespace

SingleInstance::SingleInstance(std::string identifier) : identifier_(std::move(identifier)) {}

SingleInstance::~SingleInstance() {
  release();
}

// The backslash after Local must be the only one: the identifier a\b gives Local\a_b.instance.
std::wstring SingleInstance::mutex_name(const std::string& identifier) {
  return L"Local\\" + name_part(identifier) + L".instance";
}

std::wstring SingleInstance::window_class_name(const std::string& identifier) {
  return L"Pravela.Instance." + name_part(identifier);
}

Result<SingleInstance::Role> SingleInstance::claim(const std::vector<std::string>& argv) {
  if (identifier_.empty())
    return fail("the single-instance guard needs the application identifier");
  const std::wstring name = mutex_name(identifier_);
  // The claim is the existence of the name, not ownership of the mutex, hence FALSE. The system
  // drops the name when the last handle closes, also when a process crashes.
  mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex_ == nullptr) return fail(last_error_text("the single-instance mutex"));
  // Creation succeeds in both cases; only the last error tells them apart, so no other system call
  // may come between.
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    if (Status opened = open_window(); !opened) return failure_of(opened);
    return Role::Primary;
  }
  // Someone holds the claim: this process only opened the same mutex, and keeps nothing of it.
  CloseHandle(mutex_);
  mutex_ = nullptr;
  return forward(ForwardedLaunch{argv, current_directory()});
}

Status SingleInstance::open_window() {
  const std::wstring class_name = window_class_name(identifier_);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name.c_str();
  // A class left by an earlier guard of this process with the same identifier will do, as it has
  // the same procedure.
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return fail(last_error_text("the single-instance window class"));
  }
  window_ = CreateWindowExW(0, class_name.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) return fail(last_error_text("the single-instance window"));
  // Messages sent while the window is being created find no pointer yet and get the default
  // handling.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return {};
}

SingleInstance::Role SingleInstance::forward(const ForwardedLaunch& launch) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers both the search and the send: 3 s spent searching a 10 s limit leave 7 s
  // for the answer.
  const auto deadline = Clock::now() + kLaunchForwardTimeout;
  const std::wstring class_name = window_class_name(identifier_);
  // The running instance makes its window right after the mutex: a launch in between waits.
  HWND target = nullptr;
  // Message-only windows are found only under HWND_MESSAGE; a search of the top-level windows
  // would miss them.
  while ((target = FindWindowExW(HWND_MESSAGE, nullptr, class_name.c_str(), nullptr)) == nullptr) {
    if (Clock::now() >= deadline) return Role::Separate;
    std::this_thread::sleep_for(kFindInterval);
  }
  // The running instance may then bring its window to the front; without this Windows only
  // flashes its taskbar button.
  DWORD process = 0;
  GetWindowThreadProcessId(target, &process);
  if (process != 0) AllowSetForegroundWindow(process);

  const std::string message = encode_launch(launch);
  COPYDATASTRUCT data{};
  data.dwData = kLaunchMessage;
  data.cbData = static_cast<DWORD>(message.size());
  data.lpData = const_cast<char*>(message.data());
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  DWORD_PTR answer = 0;
  // The wait is at least 1 ms, because a negative remainder would turn into a huge unsigned one.
  // The message buffer must live until this call returns.
  LRESULT sent = SendMessageTimeoutW(
      target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK,
      static_cast<UINT>(std::max<long long>(left.count(), 1)), &answer);
  return sent != 0 && answer == TRUE ? Role::Forwarded : Role::Separate;
}

// The bytes belong to the sender and are valid only during WM_COPYDATA, so decoding copies them
// before the launch is queued.
bool SingleInstance::accept(const COPYDATASTRUCT& data) {
  std::string_view bytes(static_cast<const char*>(data.lpData), data.cbData);
  std::optional<ForwardedLaunch> launch = decode_launch(bytes);
  if (!launch) return false;
  pending_.push_back(std::move(*launch));
  return PostMessageW(window_, kDeliverLaunches, 0, 0) != 0;
}

void SingleInstance::deliver_pending() {
  // Each launch leaves the queue before the receiver runs, so a launch accepted meanwhile cannot
  // disturb it. Two launches may go out on one wake-up; the second then finds the queue empty.
  // Without a receiver they are dropped.
  while (!pending_.empty()) {
    ForwardedLaunch launch = std::move(pending_.front());
    pending_.pop_front();
    if (receiver_) receiver_(std::move(launch));
  }
}

LRESULT CALLBACK SingleInstance::procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) noexcept {
  auto* self = reinterpret_cast<SingleInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (data == nullptr || data->dwData != kLaunchMessage || data->lpData == nullptr ||
        data->cbData > kMaxLaunchMessage) {
      return FALSE;
    }
    return guarded([&] { return self->accept(*data); }, false) ? TRUE : FALSE;
  }
  if (self != nullptr && message == kDeliverLaunches) {
    guarded([&] { self->deliver_pending(); });
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Runs on the thread that made the window, as DestroyWindow demands. Cleared handles make a second
// call, such as the destructor's, do nothing.
void SingleInstance::release() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
  }
  if (mutex_ != nullptr) {
    CloseHandle(mutex_);
    mutex_ = nullptr;
  }
}

}  // namespace pravela::shell::windows
