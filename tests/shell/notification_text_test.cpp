#include "pravela/shell/rules/desktop/notification_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pravela::shell {
namespace {

TEST(NotificationText, ServersThatAdvertiseBodyMarkupReadMarkup) {
  struct Row {
    std::string name;
    std::vector<std::string> capabilities;
    BodyReading reading;
  };
  const std::vector<Row> rows = {
      {"none", {}, BodyReading::PlainText},
      {"body only", {"body", "actions"}, BodyReading::PlainText},
      {"markup", {"body", "body-markup"}, BodyReading::Markup},
      {"markup with links and images",
       {"actions", "body", "body-hyperlinks", "body-images", "body-markup"},
       BodyReading::Markup},
      // Hyperlinks and images are read only inside markup.
      {"links without markup", {"body", "body-hyperlinks", "body-images"}, BodyReading::PlainText},
      {"names are exact", {"Body-Markup", "body-markup ", "markup"}, BodyReading::PlainText},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(body_reading(row.capabilities), row.reading) << row.name;
  }
}

TEST(NotificationText, TheBodyShowsAsWrittenWhateverTheServerReads) {
  struct Row {
    std::string name;
    std::string text;
    std::string for_markup;
  };
  const std::vector<Row> rows = {
      {"plain words", "Novo pedido de Ana", "Novo pedido de Ana"},
      {"ampersand and comparison", "R&D: 3 < 5 > 2", "R&amp;D: 3 &lt; 5 &gt; 2"},
      {"a link", "veja <a href=\"file:///etc/passwd\">o recibo</a>",
       "veja &lt;a href=\"file:///etc/passwd\"&gt;o recibo&lt;/a&gt;"},
      {"an image", "<img src=\"https://beacon.test/p.gif\">",
       "&lt;img src=\"https://beacon.test/p.gif\"&gt;"},
      {"an entity already escaped", "&amp;lt;", "&amp;amp;lt;"},
      {"quotes stay", "\"citação\" e 'aspas'", "\"citação\" e 'aspas'"},
      {"empty", "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(notification_body(row.text, BodyReading::PlainText), row.text) << row.name;
    EXPECT_EQ(notification_body(row.text, BodyReading::Markup), row.for_markup) << row.name;
  }
}

}  // namespace
}  // namespace pravela::shell
