#include <gtest/gtest.h>

#include "pravela/shell/rules/page/blank_page.hpp"

namespace pravela::shell {
namespace {

// Every window that starts empty starts on this one value: it must read as the empty page.
TEST(BlankPage, IsAboutBlankMadeOnce) {
  const url::Url& blank = blank_page();
  EXPECT_EQ(blank.href(), "about:blank");
  EXPECT_EQ(blank.scheme(), "about");
  EXPECT_EQ(&blank, &blank_page());
}

}  // namespace
}  // namespace pravela::shell
