#include "config/outside_address.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pravela::config {
namespace {

TEST(OutsideAddress, MailAddressesThatNameAttachmentsAreCaughtWhateverTheirSpelling) {
  struct Row {
    std::string name;
    std::string address;
    bool refused;
  };
  const std::vector<Row> rows = {
      {"plain address", "mailto:suporte@pravela.test", false},
      {"subject, body and cc", "mailto:suporte@pravela.test?subject=Oi&body=Tudo%20bem&cc=x@y.test",
       false},
      {"attach", "mailto:suporte@pravela.test?attach=/etc/passwd", true},
      {"attachment", "mailto:suporte@pravela.test?attachment=file:///etc/passwd", true},
      {"upper case", "mailto:suporte@pravela.test?ATTACH=/etc/passwd", true},
      {"mixed case", "mailto:suporte@pravela.test?AttachMent=/etc/passwd", true},
      {"after other fields", "mailto:a@b.test?subject=Oi&body=x&attach=~/.ssh/id_rsa", true},
      {"empty value", "mailto:a@b.test?attach", true},
      {"percent-encoded name", "mailto:a@b.test?%61ttach=/etc/passwd", true},
      {"encoded upper case", "mailto:a@b.test?%41TTACHMENT=/etc/passwd", true},
      {"encoded twice", "mailto:a@b.test?%2561ttach=/etc/passwd", true},
      {"blank around the name", "mailto:a@b.test?%20attach%09=/etc/passwd", true},
      {"after a semicolon", "mailto:a@b.test?subject=x;attach=/etc/passwd", true},
      {"a semicolon first", "mailto:a@b.test?;ATTACHMENT=/etc/passwd", true},
      {"cut at an encoded NUL", "mailto:a@b.test?attach%00=/etc/passwd", true},
      {"attachment cut at NUL", "mailto:a@b.test?attachment%00=/etc/passwd", true},
      {"text after the NUL", "mailto:a@b.test?attach%00x=/etc/passwd", true},
      {"NUL before the name", "mailto:a@b.test?%00attach=/etc/passwd", true},
      {"vertical tab", "mailto:a@b.test?attach%0B=/etc/passwd", true},
      {"no-break space", "mailto:a@b.test?attach%C2%A0=/etc/passwd", true},
      {"a lone Latin-1 no-break space", "mailto:a@b.test?attach%A0=/etc/passwd", true},
      {"zero-width space inside", "mailto:a@b.test?att%E2%80%8Bach=/etc/passwd", true},
      {"C1 control", "mailto:a@b.test?%C2%85attach=/etc/passwd", true},
      {"DEL", "mailto:a@b.test?attach%7F=/etc/passwd", true},
      {"behind a fragment mark", "mailto:a@b.test?subject=a#&attach=/etc/passwd", true},
      {"no query, only addresses", "mailto:attach@b.test", false},
      {"the word in a value", "mailto:a@b.test?subject=attach=x&body=attachment", false},
      {"a longer name", "mailto:a@b.test?attachments=x&xattach=y", false},
      {"a semicolon in a value only", "mailto:a@b.test?subject=a;b&body=c", false},
      {"a visible letter after NUL and blanks", "mailto:a@b.test?%00%20attachx=y", false},
      {"the name with a dash", "mailto:a@b.test?x-attach=/etc/passwd", false},
      // Only the mail program reads these fields.
      {"another outside scheme", "sms:+5511?attach=/etc/passwd", false},
      {"a web address", "https://elsewhere.test/?attach=/etc/passwd", false},
  };
  for (const Row& row : rows) {
    std::optional<url::Url> address = url::parse(row.address);
    ASSERT_TRUE(address.has_value()) << row.name;
    EXPECT_EQ(asks_for_local_files(*address), row.refused) << row.name << ": " << row.address;
  }
}

}  // namespace
}  // namespace pravela::config
