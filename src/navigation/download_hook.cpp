#include "navigation/download_hook.hpp"

#include <variant>

namespace pravela::navigation {

shell::DownloadHook download_hook(shell::App& app) {
  return [&app](shell::DownloadEvent& event) {
    const auto* finished = std::get_if<shell::DownloadFinished>(&event);
    if (finished != nullptr && finished->success) {
      // The file is saved whether or not the user can be told.
      shell::ignore(app.show_notification(kDownloadDoneTitle, kDownloadDoneBody));
    }
    return shell::DownloadAnswer::Accept;
  };
}

}  // namespace pravela::navigation
