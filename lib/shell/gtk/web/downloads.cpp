#include "web/downloads.hpp"

#include <optional>
#include <utility>

#include "common/gobject_ptr.hpp"
#include "pravela/shell/error.hpp"
#include "pravela/shell/rules/desktop/download_names.hpp"
#include "pravela/shell/rules/page/blank_page.hpp"
#include "pravela/url/url.hpp"
#include "web/download_folder.hpp"

namespace pravela::shell::gtk {
namespace {

struct DownloadState {
  DownloadHook hook;
  std::optional<url::Url> source;
  std::optional<PrivateDownloadFolder> scratch;  // where WebKit writes, once chosen
  // The file's name in the scratch folder and, on a free name, in the end; the folder is where
  // the finished file goes.
  DownloadPlace place;
  bool failed = false;
};

constexpr char kStateKey[] = "pravela-download-state";

DownloadState* state_of(WebKitDownload* download) {
  return static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), kStateKey));
}

url::Url source_of(const DownloadState& state) {
  return state.source.value_or(blank_page());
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

// Where the file will go: Downloads, or the place the hook chose instead.
bool choose_place(DownloadState& state, const char* suggested) {
  const DownloadPlace offered = offered_place(downloads_folder(), suggested ? suggested : "");
  state.place = offered;
  if (!state.hook) return true;
  const std::string proposed = first_free_path(offered.folder, offered.name);
  DownloadEvent event = DownloadRequested{source_of(state), proposed};
  // A hook that fails refuses the download.
  if (guarded([&] { return state.hook(event); }, DownloadAnswer::Refuse) ==
      DownloadAnswer::Refuse) {
    return false;
  }
  state.place = chosen_place(offered, proposed, std::get<DownloadRequested>(event).destination);
  return true;
}

// Where WebKit writes: a private folder beside the file's place, made now.
bool place_download(WebKitDownload* download, DownloadState& state, const char* suggested) {
  if (!choose_place(state, suggested)) return false;
  Result<PrivateDownloadFolder> scratch = PrivateDownloadFolder::create(state.place.folder);
  if (!scratch) return false;
  state.scratch.emplace(std::move(*scratch));
  return set_destination(download, state.scratch->path() + "/" + state.place.name);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) noexcept {
  DownloadState* state = state_of(download);
  if (state == nullptr) return FALSE;
  // Placing that throws refuses the download like any other failure to place it. Cancelling
  // ends in `failed` then `finished`: the hook hears of the refusal as a failure.
  if (!guarded([&] { return place_download(download, *state, suggested); }, false)) {
    state->scratch.reset();
    webkit_download_cancel(download);
  }
  return TRUE;
}

void on_failed(WebKitDownload* download, GError*, gpointer) noexcept {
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

// The finished file's path in its place; none when the download failed, was cut short, or
// could not be moved there.
std::optional<std::string> move_into_place(WebKitDownload* download, DownloadState& state) {
  if (state.failed || !state.scratch || !received_everything(download)) return std::nullopt;
  Result<std::string> moved = state.scratch->move_out(state.place.name, state.place.folder);
  if (!moved) return std::nullopt;
  return std::move(*moved);
}

void on_finished(WebKitDownload* download, gpointer) noexcept {
  DownloadState* state = state_of(download);
  if (state == nullptr) return;
  // A move that throws counts as one that failed.
  std::optional<std::string> moved =
      guarded([&] { return move_into_place(download, *state); }, std::optional<std::string>{});
  // Whatever did not reach its place goes: nothing half-written is left anywhere.
  state->scratch.reset();
  if (state->hook) {
    guarded([&] {
      DownloadEvent event = DownloadFinished{source_of(*state), moved, moved.has_value()};
      (void)state->hook(event);
    });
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
