/*
 * Gives each download a destination that never replaces an existing file, and tells the program's
 * hook when it is requested and when it ends. watch_download() ties a state object to the WebKit
 * download, and the signal handlers share it: the destination handler reserves an empty file and
 * lets the hook refuse or redirect it, the failure handler sets a flag, and the finish handler
 * judges success, reports once and frees the state. Name cleaning and reservation apply equally to
 * the server's suggestion and to the hook's choice.
 */
#include "downloads.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "gobject_ptr.hpp"
#include "guarded.hpp"
#include "pravela/url/url.hpp"

namespace pravela::shell::gtk {
namespace {

// Room for " (9999)" and the file system's 255-byte limit on one name.
constexpr std::size_t kMaxNameBytes = 240;
// Bounds the search in reserve_download_file: the plain name and then 1 to 9999, so 10000 attempts
// at most.
constexpr unsigned kMaxAlternatives = 9999;

// Returns the index where the extension begins, or the full length if there is none: 6 for
// "report.pdf", 1 for "a.tar.gz", and 7 for ".bashrc", whose leading dot is part of the name.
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
  // Beyond this check text[bytes] is a valid index. The loop backs up while that byte continues a
  // character: cutting the two-byte "é" to 1 byte steps back to 0 and gives empty text.
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

struct DownloadState {
  DownloadHook hook;
  std::optional<url::Url> source;
  // Empty before a destination is reserved and again after a refusal, which on_finished reads as
  // no file and no success.
  std::string path;  // the reserved destination, once chosen
  bool failed = false;
};

constexpr char kStateKey[] = "pravela-download-state";

DownloadState* state_of(WebKitDownload* download) {
  return static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), kStateKey));
}

// Falls back to about:blank when the request had no address or it could not be parsed, so that the
// hook's events always carry a URL.
url::Url source_of(const DownloadState& state) {
  if (state.source) return *state.source;
  return *url::parse("about:blank");
}

// Our own reservation is still empty: nothing of the user's is lost by removing it.
void drop_reservation(const std::string& path) {
  struct stat info {};
  if (!path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size == 0) {
    ::unlink(path.c_str());
  }
}

bool set_destination(WebKitDownload* download, const std::string& path) {
  GErrorPtr error;
  // GLib converts only absolute paths, so a relative destination chosen by the hook fails here and
  // the caller cancels the download.
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, error.out()));
  if (!uri) return false;
  // Overwriting is allowed only because the file is our own empty reservation.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri.get());
  return true;
}

// Returning TRUE tells WebKit the decision is made, also after a cancel. The reserved path is
// cleared before each cancel that follows a reservation, so the end event does not name a file
// that was given up.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  DownloadState* state = state_of(download);
  if (state == nullptr) return FALSE;
  std::string folder = downloads_folder();
  Result<std::string> reserved =
      reserve_download_file(folder, safe_file_name(suggested ? suggested : ""));
  if (!reserved) {
    webkit_download_cancel(download);
    return TRUE;
  }
  state->path = *reserved;
  if (state->hook) {
    DownloadEvent event = DownloadRequested{source_of(*state), state->path};
    // A hook that fails refuses the download.
    bool proceed = guarded([&] { return state->hook(event); }, false);
    // Refers into the event, which the hook may have changed in place; state->path still holds the
    // reserved path for comparison.
    const std::string& wanted = std::get<DownloadRequested>(event).destination;
    if (!proceed) {
      drop_reservation(state->path);
      state->path.clear();
      webkit_download_cancel(download);
      return TRUE;
    }
    if (wanted != state->path) {
      // The hook chose another place: the same rule holds there, never an existing file.
      GCharPtr dir(g_path_get_dirname(wanted.c_str()));
      GCharPtr base(g_path_get_basename(wanted.c_str()));
      // The new place is reserved while the old reservation still exists, and the old one is
      // dropped whether or not that worked. The final name may therefore differ from the hook's,
      // with a number added if its choice was taken.
      Result<std::string> moved = reserve_download_file(dir.get(), safe_file_name(base.get()));
      drop_reservation(state->path);
      state->path.clear();
      if (!moved) {
        webkit_download_cancel(download);
        return TRUE;
      }
      state->path = *moved;
    }
  }
  if (!set_destination(download, state->path)) {
    drop_reservation(state->path);
    state->path.clear();
    webkit_download_cancel(download);
  }
  return TRUE;
}

// Only notes the failure; cleanup and the report wait for the finished signal, which WebKit emits
// afterwards.
void on_failed(WebKitDownload* download, GError*, gpointer) {
  if (DownloadState* state = state_of(download)) state->failed = true;
}

// A body cut short was seen reported as finished: the announced length decides. A coded body
// (gzip) is counted after decoding, so its announced length says nothing about completeness.
bool received_everything(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (response == nullptr) return false;
  guint64 announced = webkit_uri_response_get_content_length(response);
  // Zero stands for no announced length, as with a chunked response, so there is nothing to
  // compare. With 1000 announced and 600 received, the last line gives false.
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
  bool success = !state->failed && !state->path.empty() && received_everything(download);
  // Runs before the existence test below, so an empty reservation is gone and the event carries no
  // path. A partly written file is left in place, and its path is reported with success false.
  if (state->failed) drop_reservation(state->path);
  if (state->hook) {
    DownloadFinished finished{source_of(*state), std::nullopt, success};
    if (!state->path.empty() && g_file_test(state->path.c_str(), G_FILE_TEST_EXISTS)) {
      finished.path = state->path;
    }
    DownloadEvent event = std::move(finished);
    guarded([&] { (void)state->hook(event); });
  }
  // One end event per download: `finished` also follows `failed`.
  g_signal_handlers_disconnect_by_data(download, state);
  // Clearing the key runs the deleter, so state is dangling from here on. The handlers are
  // disconnected first because they are found by that same pointer.
  g_object_set_data(G_OBJECT(download), kStateKey, nullptr);
}

}  // namespace

std::string downloads_folder() {
  // GLib gives null when no download folder is configured. The fallback need not exist yet:
  // reserve_download_file creates it.
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (special != nullptr && *special != '\0') return special;
  return take_string(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
}

// Reduces a suggestion to one usable file name: "a/b\c.txt" gives "c.txt", and ".." loses its
// trailing dots and ends up as "download".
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
    std::string_view extension = std::string_view(name).substr(ext);
    // An extension over 120 bytes is dropped so that it cannot crowd out the stem. Otherwise it is
    // kept whole: a 300-byte name ending in ".pdf" keeps 236 bytes of stem and 4 of extension.
    if (extension.size() > kMaxNameBytes / 2) extension = {};
    std::string_view stem =
        cut_utf8(std::string_view(name).substr(0, ext), kMaxNameBytes - extension.size());
    name = std::string(stem) + std::string(extension);
  }
  // After the cut: a long name whose extension is dropped can leave only its leading dots.
  if (name.empty() || name == "." || name == "..") name = "download";
  return name;
}

// The number goes before the extension, so the file type survives: "a.tar.gz" with 2 becomes "a
// (2).tar.gz".
std::string numbered_name(std::string_view name, unsigned n) {
  std::size_t ext = extension_start(name);
  return std::string(name.substr(0, ext)) + " (" + std::to_string(n) + ")" +
         std::string(name.substr(ext));
}

Result<std::string> reserve_download_file(const std::string& folder, std::string_view name) {
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    return fail("cannot create the folder " + folder + ": " + std::strerror(errno));
  }
  for (unsigned n = 0; n <= kMaxAlternatives; ++n) {
    std::string candidate = n == 0 ? std::string(name) : numbered_name(name, n);
    std::string path = take_string(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
    // O_EXCL makes the test for a free name and its creation one step, so two downloads cannot get
    // the same path. The empty file left behind is the reservation.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another number; a full disk or a missing permission would fail
    // for the rest too.
    if (errno != EEXIST) return fail("cannot create " + path + ": " + std::strerror(errno));
  }
  return fail("no free name for " + std::string(name) + " in " + folder);
}

void watch_download(WebKitDownload* download, DownloadHook hook) {
  auto* state = new DownloadState{};
  state->hook = std::move(hook);
  if (WebKitURIRequest* request = webkit_download_get_request(download)) {
    if (const char* uri = webkit_uri_request_get_uri(request)) state->source = url::parse(uri);
  }
  // The download owns the state, so it is freed even if the finished signal never comes. The
  // handlers read it back through the key; the pointer given to the connections below serves to
  // disconnect them.
  g_object_set_data_full(G_OBJECT(download), kStateKey, state,
                         [](gpointer data) { delete static_cast<DownloadState*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), state);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), state);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), state);
}

}  // namespace pravela::shell::gtk
