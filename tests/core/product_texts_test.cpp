#include <gtest/gtest.h>

#include <string>

#include "core/startup.hpp"
#include "pravela/shell/texts.hpp"
#include "texts/product_texts.hpp"

namespace pravela::texts {
namespace {

using shell::Text;

// The build refuses a table with a text missing; what it cannot see is a text that drops or adds
// a place for a value, which would show a site's name nowhere or a stray "{}".
TEST(ProductTexts, EveryTextLeavesAsManyPlacesAsTheShellFills) {
  for (std::size_t i = 0; i < shell::kTextCount; ++i) {
    const auto id = static_cast<Text>(i);
    std::string_view words = product_texts()[i];
    EXPECT_FALSE(words.empty()) << shell::text_name(id);
    EXPECT_EQ(shell::slots_in(words), shell::text_slots(id))
        << shell::text_name(id) << ": \"" << words << "\"";
  }
}

TEST(ProductTexts, TheProgramHandsThemToTheShell) {
  EXPECT_EQ(core::shell_config().texts, &product_texts());
}

TEST(ProductTexts, ValuesFillThePlacesInOrder) {
  shell::use_texts(product_texts());
  EXPECT_EQ(shell::filled(Text::PermissionQuestion, {"pravela.com.br", "usar a sua câmera"}),
            "pravela.com.br quer usar a sua câmera.");
  // A value short leaves its place empty rather than showing the marker.
  EXPECT_EQ(shell::filled(Text::PermissionQuestion, {"pravela.com.br"}), "pravela.com.br quer .");
  EXPECT_EQ(shell::filled(Text::FailureNetworkDown, {"ignored"}),
            "Sem conexão com a internet. Verifique a sua rede.");
}

}  // namespace
}  // namespace pravela::texts
