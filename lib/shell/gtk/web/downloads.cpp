#include "web/downloads.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/gobject_ptr.hpp"
#include "common/guarded.hpp"
#include "pravela/url/url.hpp"
#include "web/download_folder.hpp"

namespace pravela::shell::gtk {
namespace {

// Every name a download uses must fit the file system's 255 bytes: the name itself, WebKit's
// temporary "<name>.wkdownload" with its "~" backup, and a clash's " (9999)".
constexpr std::size_t kFileSystemNameBytes = 255;
constexpr std::size_t kLongestSuffix = std::max(sizeof(".wkdownload~"), sizeof(" (9999)")) - 1;
constexpr std::size_t kMaxNameBytes = kFileSystemNameBytes - kLongestSuffix;

std::size_t extension_start(std::string_view name) {
  for (std::string_view compound : {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst"}) {
    if (name.size() > compound.size() && name.ends_with(compound)) {
      return name.size() - compound.size();
    }
  }
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name.size();
  return dot;
}

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
std::string_view cut_utf8(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

struct DownloadState {
  DownloadHook hook;
  std::optional<url::Url> source;
  std::optional<PrivateDownloadFolder> scratch;  // where WebKit writes, once chosen
  std::string name;    // the file's name there and, on a free name, in the end
  std::string folder;  // where the finished file goes
  bool failed = false;
};

constexpr char kStateKey[] = "pravela-download-state";

DownloadState* state_of(WebKitDownload* download) {
  return static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), kStateKey));
}

url::Url source_of(const DownloadState& state) {
  if (state.source) return *state.source;
  return *url::parse("about:blank");
}

bool set_destination(WebKitDownload* download, const std::string& path) {
  GErrorPtr error;
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, error.out()));
  if (!uri) return false;
  // The folder is new and the program's own: nothing there to overwrite.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri.get());
  return true;
}

// Where the file will go: Downloads, or the place the hook chose instead (under a safe name).
bool choose_place(DownloadState& state, const char* suggested) {
  state.folder = downloads_folder();
  state.name = safe_file_name(suggested ? suggested : "");
  if (!state.hook) return true;
  const std::string proposed = first_free_path(state.folder, state.name);
  DownloadEvent event = DownloadRequested{source_of(state), proposed};
  // A hook that fails refuses the download.
  if (guarded([&] { return state.hook(event); }, DownloadAnswer::Refuse) ==
      DownloadAnswer::Refuse) {
    return false;
  }
  const std::string& wanted = std::get<DownloadRequested>(event).destination;
  // The proposal is only what is free now; the move at the end numbers from the name itself.
  if (wanted == proposed) return true;
  GCharPtr dir(g_path_get_dirname(wanted.c_str()));
  GCharPtr base(g_path_get_basename(wanted.c_str()));
  state.folder = dir.get();
  state.name = safe_file_name(base.get());
  return true;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  DownloadState* state = state_of(download);
  if (state == nullptr) return FALSE;
  bool placed = false;
  if (choose_place(*state, suggested)) {
    Result<PrivateDownloadFolder> scratch = PrivateDownloadFolder::create(state->folder);
    if (scratch) {
      state->scratch.emplace(std::move(*scratch));
      std::string inside = state->scratch->path() + "/" + state->name;
      placed = set_destination(download, inside);
    }
  }
  // Cancelling ends in `failed` then `finished`: the hook hears of the refusal as a failure.
  if (!placed) {
    state->scratch.reset();
    webkit_download_cancel(download);
  }
  return TRUE;
}

void on_failed(WebKitDownload* download, GError*, gpointer) {
  if (DownloadState* state = state_of(download)) state->failed = true;
}

// A body cut short was seen reported as finished: the announced length decides. A coded body
// (gzip) is counted after decoding, so its announced length says nothing about completeness.
bool received_everything(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (response == nullptr) return false;
  guint64 announced = webkit_uri_response_get_content_length(response);
  if (announced == 0) return true;
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* coding =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  if (coding != nullptr && g_ascii_strcasecmp(coding, "identity") != 0) return true;
  return webkit_download_get_received_data_length(download) == announced;
}

void on_finished(WebKitDownload* download, gpointer) {
  DownloadState* state = state_of(download);
  if (state == nullptr) return;
  DownloadFinished finished{source_of(*state), std::nullopt, false};
  if (!state->failed && state->scratch && received_everything(download)) {
    Result<std::string> moved = state->scratch->move_out(state->name, state->folder);
    if (moved) finished = {source_of(*state), *moved, true};
  }
  // Whatever did not reach its place goes: nothing half-written is left anywhere.
  state->scratch.reset();
  if (state->hook) {
    DownloadEvent event = std::move(finished);
    guarded([&] { (void)state->hook(event); });
  }
  // One end event per download: `finished` also follows `failed`.
  g_signal_handlers_disconnect_by_data(download, state);
  g_object_set_data(G_OBJECT(download), kStateKey, nullptr);
}

}  // namespace

std::string downloads_folder() {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (special != nullptr && *special != '\0') return special;
  return take_string(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
}

std::string safe_file_name(std::string_view suggested) {
  std::string name;
  for (char c : suggested) {
    if (c == '/' || c == '\\') {
      name.clear();  // keep only the last path component
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
      name += c;
    }
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
    GCharPtr valid(g_utf8_make_valid(name.data(), static_cast<gssize>(name.size())));
    name = valid.get();
  }
  if (name.size() > kMaxNameBytes) {
    std::size_t ext = extension_start(name);
    // A very long extension is cut too, never dropped with the rest of the name.
    std::string_view extension = cut_utf8(std::string_view(name).substr(ext), kMaxNameBytes / 2);
    std::string_view stem =
        cut_utf8(std::string_view(name).substr(0, ext), kMaxNameBytes - extension.size());
    name = std::string(stem) + std::string(extension);
  }
  // After the cut: a long name whose extension is dropped can leave only its leading dots.
  if (name.empty() || name == "." || name == "..") name = "download";
  return name;
}

std::string numbered_name(std::string_view name, unsigned n) {
  std::size_t ext = extension_start(name);
  return std::string(name.substr(0, ext)) + " (" + std::to_string(n) + ")" +
         std::string(name.substr(ext));
}

void watch_download(WebKitDownload* download, DownloadHook hook) {
  auto* state = new DownloadState{};
  state->hook = std::move(hook);
  if (WebKitURIRequest* request = webkit_download_get_request(download)) {
    if (const char* uri = webkit_uri_request_get_uri(request)) state->source = url::parse(uri);
  }
  g_object_set_data_full(G_OBJECT(download), kStateKey, state,
                         [](gpointer data) { delete static_cast<DownloadState*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), state);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), state);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), state);
}

}  // namespace pravela::shell::gtk
