// The deep-link component: the deep link on this process's own command line (the launch URLs),
// and the announcement of each one a later launch forwards.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pravela/shell/app.hpp"
#include "pravela/url/url.hpp"

namespace pravela::shell {

class DeepLinks {
 public:
  using Handler = std::function<void(App& app, std::string_view payload_json)>;

  DeepLinks(std::vector<std::string> schemes, const std::vector<std::string>& own_argv);

  const std::vector<url::Url>& launch_urls() const { return launch_urls_; }

  // Any thread.
  void subscribe(Handler handler);

  // UI thread: a forwarded command line. A recognised deep link is announced to every
  // subscriber as a one-entry JSON array; answers whether there was one.
  bool handle_command_line(App& app, const std::vector<std::string>& argv);

 private:
  std::vector<std::string> schemes_;
  std::vector<url::Url> launch_urls_;
  std::mutex mutex_;
  std::vector<Handler> handlers_;
};

}  // namespace pravela::shell
