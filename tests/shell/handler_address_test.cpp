// An address reaches the system's handler as one argument, meaning what it meant.
#include <gtest/gtest.h>

#include <string>

#include "pravela/shell/rules/desktop/handler_address.hpp"

namespace pravela::shell {
namespace {

// Passes each address through address_for_handler and compares the result. Spaces, quotes, angle
// brackets, pipes, carets, backticks and control characters become percent escapes, while
// ampersands, backslashes and ordinary non-ASCII text stay as written.
TEST(HandlerAddress, WhatACommandLineOrShellCouldSplitOnIsEscapedAndNothingElse) {
  struct Row {
    const char* name;
    // A string rather than a char pointer, because the row with controls holds a zero byte in the
    // middle and a pointer would end the address there.
    std::string address;
    std::string handed;
  };
  // A percent sign is kept only before two hex digits: %zz1 becomes %25zz1, while %2f stays, lower
  // case included. Since %25 is itself such an escape, a second pass finds nothing to change.
  const Row rows[] = {
      {"an ordinary address", "mailto:a@b.test?subject=Oi&body=Tudo%20bem",
       "mailto:a@b.test?subject=Oi&body=Tudo%20bem"},
      {"a quote that would end the argument", "mailto:a@b.test\" /a \"C:\\Users\\x\\secret.txt",
       "mailto:a@b.test%22%20/a%20%22C:\\Users\\x\\secret.txt"},
      {"redirections and pipes", "tel:1<in>out|x^y`z`", "tel:1%3Cin%3Eout%7Cx%5Ey%60z%60"},
      {"controls", std::string("sms:1\t2\n3\r4\x7f") + '\0' + "5", "sms:1%092%0A3%0D4%7F%005"},
      {"a C1 control written as UTF-8", "mailto:a@b.test?subject=x\xC2\x85y",
       "mailto:a@b.test?subject=x%C2%85y"},
      {"other non-ASCII is left alone", "mailto:jo\xC3\xA3o@b.test?subject=\xC2\xA0",
       "mailto:jo\xC3\xA3o@b.test?subject=\xC2\xA0"},
      {"a lone percent", "mailto:a@b.test?subject=100%", "mailto:a@b.test?subject=100%25"},
      {"a percent before one hex digit", "mailto:a@b.test?subject=%A",
       "mailto:a@b.test?subject=%25A"},
      {"a percent before non-hex", "tel:%zz1", "tel:%25zz1"},
      {"cmd's variable syntax", "tel:%PATH%", "tel:%25PATH%25"},
      {"escapes stay as they are", "mailto:a@b.test?subject=%2f%C3%A3%25",
       "mailto:a@b.test?subject=%2f%C3%A3%25"},
      {"web addresses too", "https://x.test/a b\"c", "https://x.test/a%20b%22c"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(address_for_handler(row.address), row.handed) << row.name;
    // Handing it over twice changes nothing more.
    EXPECT_EQ(address_for_handler(row.handed), row.handed) << row.name;
  }
}

}  // namespace
}  // namespace pravela::shell
