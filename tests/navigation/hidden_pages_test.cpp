#include "navigation/hidden_pages.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pravela::navigation {
namespace {

TEST(HiddenPages, ReportsOnlyRealChanges) {
  HiddenPages pages;
  EXPECT_FALSE(pages.mark("main", true));  // never hidden: nothing to show
  EXPECT_TRUE(pages.mark("main", false));
  EXPECT_FALSE(pages.mark("main", false));
  EXPECT_TRUE(pages.is_hidden("main"));
  EXPECT_FALSE(pages.is_hidden("backoffice"));
  EXPECT_TRUE(pages.mark("main", true));
  EXPECT_FALSE(pages.mark("main", true));
  EXPECT_FALSE(pages.is_hidden("main"));
}

TEST(HiddenPages, EachChangeIsReportedOnceAcrossThreads) {
  // Many threads hide, then show, the same label: exactly one of each race wins.
  HiddenPages pages;
  constexpr int kThreads = 8;
  for (bool shown : {false, true}) {
    std::vector<int> won(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        for (int round = 0; round < 100; ++round) won[i] += pages.mark("main", shown) ? 1 : 0;
      });
    }
    for (std::thread& thread : threads) thread.join();
    int total = 0;
    for (int w : won) total += w;
    EXPECT_EQ(total, 1) << (shown ? "show" : "hide");
  }
}

}  // namespace
}  // namespace pravela::navigation
