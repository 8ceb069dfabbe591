#include "web/shared_web_context.hpp"

#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>
#include <vector>

#include "pravela/shell/command.hpp"
#include "web-extension/protocol.hpp"
#include "web/downloads.hpp"
#include "web/private_folders.hpp"

namespace pravela::shell::gtk {
namespace {

// Per-run secrets come from the kernel's generator, never from g_random (predictable).
std::string random_hex(std::size_t bytes) {
  std::array<std::uint8_t, 32> buffer{};
  bytes = std::min(bytes, buffer.size());
  std::size_t filled = 0;
  while (filled < bytes) {
    ssize_t got = getrandom(buffer.data() + filled, bytes - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes; ++i) {
    out += kDigits[buffer[i] >> 4];
    out += kDigits[buffer[i] & 0xf];
  }
  return out;
}

// Comparing the token in constant time keeps its bytes from leaking through timing.
bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

void finish_gate_request(WebKitURISchemeRequest* request, bool yes) {
  const char* body = yes ? protocol::kGateYes : protocol::kGateNo;
  auto stream = adopt_object(g_memory_input_stream_new_from_data(body, 1, nullptr));
  auto response = adopt_object(webkit_uri_scheme_response_new(stream.get(), 1));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), "text/plain");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

constexpr const char* kEngineFolder = "webkit";

// The program's own folder under a base folder; the engine's data goes in a folder below it.
std::string own_folder(const char* base, const std::string& identifier) {
  std::string name =
      identifier.empty() ? std::string(g_get_prgname() ? g_get_prgname() : "pravela") : identifier;
  return take_string(g_build_filename(base, name.c_str(), nullptr));
}

// The engine's folder in `own`, both made the user's alone. A folder that cannot be tightened
// (another owner, a read-only mount) still works: the program starts and says so.
std::string engine_folder(const std::string& own) {
  if (Status made = make_private_folder(own, kEngineFolder); !made) {
    std::cerr << made.error().text << std::endl;
  }
  return take_string(g_build_filename(own.c_str(), kEngineFolder, nullptr));
}

// What an older version left open in the engine's folders: once, and off the UI thread, since a
// day's cache holds thousands of files. The folders above already keep others out meanwhile.
void tighten_older_content(std::vector<std::string> owns) {
  std::thread([owns = std::move(owns)] {
    for (const std::string& own : owns) {
      if (Status done = tighten_older_content_once(own, kEngineFolder); !done) {
        std::cerr << done.error().text << std::endl;
      }
    }
  }).detach();
}

}  // namespace

Result<std::string> find_extension_dir() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail("cannot find the running executable: " + error.message());
  std::filesystem::path dir = exe.parent_path();
  // Next to the executable (the build tree and a self-contained install), or in the library
  // folder of a system install.
  const std::filesystem::path candidates[] = {
      dir / protocol::kExtensionFolder,
      dir.parent_path() / "lib" / "pravela-desktop" / protocol::kExtensionFolder,
  };
  for (const auto& candidate : candidates) {
    if (std::filesystem::is_regular_file(candidate / protocol::kExtensionFile, error)) {
      return candidate.string();
    }
  }
  return fail("the web-process extension " + std::string(protocol::kExtensionFile) +
              " is missing: looked in " + candidates[0].string() + " and " +
              candidates[1].string());
}

Result<std::unique_ptr<SharedWebContext>> SharedWebContext::create(const std::string& identifier,
                                                                   SharedWebContextHooks hooks) {
  Result<std::string> extension_dir = find_extension_dir();
  if (!extension_dir) return failure_of(extension_dir);

  std::unique_ptr<SharedWebContext> self(new SharedWebContext());
  self->hooks_ = std::move(hooks);
  self->extension_dir_ = *extension_dir;
  self->gate_property_ = "__pravela_gate_" + random_hex(8);
  self->gate_token_ = random_hex(24);
  self->gate_key_ = random_hex(24);

  std::string data_own = own_folder(g_get_user_data_dir(), identifier);
  std::string cache_own = own_folder(g_get_user_cache_dir(), identifier);
  std::string data_dir = engine_folder(data_own);
  std::string cache_dir = engine_folder(cache_own);
  tighten_older_content({data_own, cache_own});
  auto data_manager = adopt_object(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  // Signed-in sessions of the sites survive a restart, as they would in a browser.
  std::string cookies = take_string(g_build_filename(data_dir.c_str(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(data_manager.get()), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  self->context_ =
      adopt_object(webkit_web_context_new_with_website_data_manager(data_manager.get()));
  WebKitWebContext* context = self->context_.get();
  // Remote pages are the program's whole input: each web process runs under bubblewrap (a
  // dependency of WebKitGTK on Debian), and sees the extension's folder read-only.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_add_path_to_sandbox(context, self->extension_dir_.c_str(), TRUE);

  g_signal_connect(context, "initialize-web-extensions",
                   G_CALLBACK(&SharedWebContext::on_initialize_extensions), self.get());
  webkit_web_context_register_uri_scheme(context, protocol::kGateScheme,
                                         &SharedWebContext::on_gate_request, self.get(), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure: https pages may ask it; CORS-enabled: the extension's query, made from the page's
  // document and so cross-origin, may read the answer (the key guards it).
  webkit_security_manager_register_uri_scheme_as_secure(security, protocol::kGateScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, protocol::kGateScheme);
  g_signal_connect(context, "download-started", G_CALLBACK(&SharedWebContext::on_download_started),
                   self.get());
  return self;
}

SharedWebContext::~SharedWebContext() {
  if (context_) g_signal_handlers_disconnect_by_data(context_.get(), this);
}

void SharedWebContext::on_initialize_extensions(WebKitWebContext* context, gpointer data) {
  auto* self = static_cast<SharedWebContext*>(data);
  webkit_web_context_set_web_extensions_directory(context, self->extension_dir_.c_str());
  std::string object(kChannelObjectName);
  GVariant* settings =
      g_variant_new(protocol::kInitDataType, self->gate_key_.c_str(), self->gate_property_.c_str(),
                    self->gate_token_.c_str(), object.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context, settings);
}

void SharedWebContext::on_gate_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<SharedWebContext*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string_view key = path != nullptr ? path : "";
  if (!key.empty() && key.front() == '/') key.remove_prefix(1);
  if (!same_secret(key, self->gate_key_)) {
    // Whoever asks without the key learns nothing, not even that the gate is there.
    GErrorPtr refused;
    g_set_error_literal(refused.out(), G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "refused");
    webkit_uri_scheme_request_finish_error(request, refused.get());
    return;
  }
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  bool yes = view != nullptr && self->hooks_.is_channel_view && self->hooks_.is_channel_view(view);
  finish_gate_request(request, yes);
}

void SharedWebContext::on_download_started(WebKitWebContext*, WebKitDownload* download,
                                           gpointer data) {
  auto* self = static_cast<SharedWebContext*>(data);
  WebKitWebView* view = webkit_download_get_web_view(download);
  DownloadHook hook;
  if (view != nullptr && self->hooks_.download_hook) hook = self->hooks_.download_hook(view);
  watch_download(download, std::move(hook));
}

}  // namespace pravela::shell::gtk
