// Which responses are saved rather than shown.
#include <gtest/gtest.h>

#include "pravela/shell/rules/navigation/download_response.hpp"

namespace pravela::shell {
namespace {

// Runs a table of types and disposition headers through becomes_download. A response is saved when
// the engine cannot show its type, even with no disposition, or when the disposition's leading
// word is exactly attachment, whatever its letter case and surrounding blanks. A longer word, or
// attachment as a parameter value, does not count.
TEST(DownloadResponse, SavedWhenTheEngineCannotShowItOrTheSiteAsks) {
  struct Case {
    const char* name;
    bool shows_type;
    const char* disposition;
    bool saved;
  };
  const Case cases[] = {
      {"a page", true, "", false},
      {"a type the engine cannot show", false, "", true},
      {"an attachment", true, "attachment; filename=\"a.pdf\"", true},
      {"letter case and spaces", true, " \tAttachment ;filename=a.pdf", true},
      {"a bare attachment", true, "attachment", true},
      {"inline", true, "inline; filename=a.pdf", false},
      {"a longer word", true, "attachments", false},
      {"the word in a parameter", true, "inline; x=attachment", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(becomes_download(c.shows_type, c.disposition), c.saved) << c.name;
  }
}

}  // namespace
}  // namespace pravela::shell
