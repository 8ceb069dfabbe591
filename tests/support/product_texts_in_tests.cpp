// The shell's rules are tested in the program's own words: a test that calls one directly, with
// no application built, reads the texts the program would give.
#include "support/product_texts_in_tests.hpp"

#include "texts/product_texts.hpp"

namespace pravela::test_support {
namespace {

const bool g_installed = (shell::use_texts(texts::product_texts()), true);

}  // namespace

shell::ShellConfig config_with_texts() {
  shell::ShellConfig config;
  config.texts = &texts::product_texts();
  return config;
}

}  // namespace pravela::test_support
