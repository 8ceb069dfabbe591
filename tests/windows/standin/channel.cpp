// The folder the test and the stand-in share, and the timer that runs the stand-in's work on the
// program's UI thread.
#include <cstdio>
#include <deque>
#include <set>

#include "standin.hpp"

namespace standin {
namespace {

constexpr UINT kTickMilliseconds = 20;

struct Channel {
  std::wstring folder;
  FILE* events = nullptr;
  std::wstring commands;
  long long read = 0;  // how far the commands file was read
  std::deque<std::function<void()>> tasks;
  bool started = false;
};

Channel& channel() {
  static Channel shared;
  return shared;
}

// Whole lines only: the test may be in the middle of writing the next one.
void read_commands() {
  Channel& c = channel();
  // Opened afresh on each tick; a missing file only means that no command was written yet.
  FILE* file = _wfopen(c.commands.c_str(), L"rb");
  if (file == nullptr) return;
  std::string text;
  if (_fseeki64(file, c.read, SEEK_SET) == 0) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  }
  std::fclose(file);
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    std::string line = text.substr(start, end - start);
    // Counts the line and its newline: "abc" ends at 3 and adds 4. An unfinished tail is not
    // counted, so the next tick reads it again.
    c.read += static_cast<long long>(end - start + 1);
    // With exceptions off, bad JSON comes back as discarded; it is recorded and the following
    // lines still run.
    Json command = Json::parse(line, nullptr, false);
    if (command.is_discarded() || !command.is_object()) {
      record({{"e", "bad-command"}, {"line", line}});
      continue;
    }
    dispatch_command(command);
  }
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  Channel& c = channel();
  // Only what was queued before this tick: a task that queues another leaves it to the next.
  std::size_t due = c.tasks.size();
  // The queue is checked as well as the count, since a task that runs a message loop can let a
  // nested tick empty it.
  while (due-- > 0 && !c.tasks.empty()) {
    // Taken off the queue before it runs, so a nested tick does not run it again.
    std::function<void()> task = std::move(c.tasks.front());
    c.tasks.pop_front();
    task();
  }
  read_commands();
}

}  // namespace

void record(Json event) {
  Channel& c = channel();
  if (c.events == nullptr) return;
  // Invalid UTF-8 is replaced instead of throwing. One event makes one line.
  std::string line = event.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  std::fwrite(line.data(), 1, line.size(), c.events);
  // Flushed at once, because the test reads the file while the program runs.
  std::fflush(c.events);
}

// Tasks run only on a tick; without a test folder there is no timer and they stay queued.
void later(std::function<void()> task) {
  channel().tasks.push_back(std::move(task));
}

void start_channel() {
  Channel& c = channel();
  if (c.started) return;
  // Set before the checks, so a start that found no folder is not tried again.
  c.started = true;
  wchar_t folder[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableW(L"PRAVELA_STANDIN", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;  // no test listening: the stand-in stays mute
  c.folder = folder;
  record_desktop();
  const std::wstring pid = std::to_wstring(GetCurrentProcessId());
  c.events = _wfopen((c.folder + L"\\events-" + pid + L".jsonl").c_str(), L"ab");
  c.commands = c.folder + L"\\commands-" + pid + L".jsonl";
  // Without a window the timer belongs to the calling thread, whose message loop has to dispatch
  // it.
  SetTimer(nullptr, 0, kTickMilliseconds, tick);
  record({{"e", "started"}, {"pid", GetCurrentProcessId()}});
  // Commands for the very first load, before the test can know this process: a JSON array.
  std::vector<wchar_t> first(32768);
  DWORD got = GetEnvironmentVariableW(L"PRAVELA_STANDIN_FIRST", first.data(),
                                      static_cast<DWORD>(first.size()));
  if (got == 0 || got >= first.size()) return;
  Json commands = Json::parse(utf8(first.data()), nullptr, false);
  if (!commands.is_array()) {
    record({{"e", "bad-command"}, {"line", utf8(first.data())}});
    return;
  }
  for (const Json& command : commands) dispatch_command(command);
}

std::string utf8(const wchar_t* text) {
  if (text == nullptr) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The size counts the terminator: "ab" gives 3 and keeps 2 characters. 0 is a failure and 1 an
  // empty text.
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // The length was passed in, so this size has no terminator to take off.
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// The copy comes from CoTaskMemAlloc, and the caller frees it with CoTaskMemFree.
HRESULT give(const std::wstring& text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (*out == nullptr) return E_OUTOFMEMORY;
  text.copy(*out, text.size());
  (*out)[text.size()] = L'\0';
  return S_OK;
}

HRESULT give_bool(bool value, BOOL* out) {
  if (out == nullptr) return E_POINTER;
  *out = value ? TRUE : FALSE;
  return S_OK;
}

Handlers::~Handlers() {
  for (Entry& entry : entries_) entry.handler->Release();
}

// One set for all Handlers objects, filled by the refuse-handler command.
std::set<std::string>& refused_events() {
  static std::set<std::string> refused;
  return refused;
}

HRESULT Handlers::add(const char* event, IUnknown* handler, EventRegistrationToken* token) {
  if (handler == nullptr || token == nullptr) return E_POINTER;
  if (refused_events().contains(event)) {
    record({{"e", "handler-refused"}, {"event", event}});
    return E_OUTOFMEMORY;
  }
  handler->AddRef();
  entries_.push_back({event, next_, handler});
  // Tokens only count up, so one that was removed is not given out again by this object.
  token->value = next_++;
  return S_OK;
}

HRESULT Handlers::remove(EventRegistrationToken token) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->token == token.value) {
      it->handler->Release();
      entries_.erase(it);
      return S_OK;
    }
  }
  return S_OK;  // as the runtime: removing twice is no fault
}

std::size_t Handlers::count() const {
  return entries_.size();
}

bool Handlers::any(const char* event) const {
  for (const Entry& entry : entries_) {
    if (entry.event == event) return true;
  }
  return false;
}

// Each handler returned carries an extra reference, which the caller must release; it stays valid
// even if it is removed meanwhile.
std::vector<IUnknown*> Handlers::take(const char* event) const {
  std::vector<IUnknown*> found;
  for (const Entry& entry : entries_) {
    if (entry.event == event) {
      entry.handler->AddRef();
      found.push_back(entry.handler);
    }
  }
  return found;
}

}  // namespace standin
