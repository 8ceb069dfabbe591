// The document that asks: named by the engine where it can, else the top document only while the
// page holds nothing of another origin.
#include <gtest/gtest.h>

#include <optional>

#include "pravela/shell/rules/page/asking_document.hpp"

namespace pravela::shell {
namespace {

TEST(AskingDocument, TheNamedFrameAsksElseTheTopOnlyWhenNothingElseCouldHave) {
  const std::optional<url::Url> panel = url::parse("https://pravela.test/panel");
  const std::optional<url::Url> frame = url::parse("https://foreign.test/frame-child");
  struct Case {
    const char* name;
    std::optional<url::Url> named;
    std::optional<url::Url> top;
    OtherDocuments others;
    std::optional<url::Url> asker;
  };
  const Case cases[] = {
      {"a named foreign frame in the panel", frame, panel, OtherDocuments::None, frame},
      {"a named frame wins over what the page holds", frame, panel, OtherDocuments::Present, frame},
      {"unnamed, the page holds only the top's origin", std::nullopt, panel, OtherDocuments::None,
       panel},
      {"unnamed, a foreign frame is in the page", std::nullopt, panel, OtherDocuments::Present,
       std::nullopt},
      {"unnamed, nothing committed yet", std::nullopt, std::nullopt, OtherDocuments::None,
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asking_document(c.named, c.top, c.others), c.asker) << c.name;
  }
}

}  // namespace
}  // namespace pravela::shell
