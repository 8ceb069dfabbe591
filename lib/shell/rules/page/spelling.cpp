/*
 * Chooses the spelling dictionaries for a window from the system's locale and the page's language.
 * Each tag is split into language and region, then matched against the names of the installed
 * dictionaries, from the exact region to any other region of that language. The result starts with
 * a fixed dictionary and holds no name twice.
 */
#include "pravela/shell/rules/page/spelling.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace pravela::shell {
namespace {

struct Language {
  std::string language;  // "pt"
  std::string region;    // "BR", or empty
};

bool all_letters(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
  });
}

// "en_US.UTF-8@euro", "pt-BR", "es": the language and region, in the dictionaries' spelling.
std::optional<Language> language_of(std::string_view tag) {
  tag = tag.substr(0, tag.find_first_of(".@"));
  std::size_t separator = tag.find_first_of("_-");
  std::string_view language = tag.substr(0, separator);
  std::string_view region =
      separator == std::string_view::npos ? std::string_view() : tag.substr(separator + 1);
  // Only the part right after the language counts as region. "zh-Hans-CN" gives "Hans", which the
  // length check below drops, so just "zh" is left.
  region = region.substr(0, region.find_first_of("_-"));
  if (!all_letters(language) || language.size() > 3) return std::nullopt;
  if (!region.empty() && (!all_letters(region) || region.size() != 2)) region = {};
  Language found;
  for (char c : language)
    found.language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char c : region)
    found.region += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The C library's own locales name no language.
  if (found.language == "c" || found.language == "posix") return std::nullopt;
  return found;
}

// Tries language and region, then the bare language, then another region. With "pt_BR" and "pt_AO"
// installed, "pt-PT" gets "pt_AO".
std::optional<std::string> dictionary_for(std::string_view tag,
                                          std::span<const std::string> installed) {
  std::optional<Language> wanted = language_of(tag);
  if (!wanted) return std::nullopt;
  auto has = [&](const std::string& name) {
    return std::ranges::find(installed, name) != installed.end();
  };
  if (!wanted->region.empty()) {
    std::string exact = wanted->language + "_" + wanted->region;
    if (has(exact)) return exact;
  }
  if (has(wanted->language)) return wanted->language;
  std::optional<std::string> other;
  for (const std::string& name : installed) {
    // Taking the smallest name makes the choice independent of the order of the installed list.
    if (name.starts_with(wanted->language + "_") && (!other || name < *other)) other = name;
  }
  return other;
}

}  // namespace

std::vector<std::string> spelling_dictionaries(std::string_view locale,
                                               std::string_view page_language,
                                               std::span<const std::string> installed) {
  // This one is put in without a look at the installed list, so the result is never empty.
  std::vector<std::string> chosen{"pt_BR"};
  for (std::string_view tag : {locale, page_language}) {
    std::optional<std::string> dictionary = dictionary_for(tag, installed);
    if (dictionary && std::ranges::find(chosen, *dictionary) == chosen.end()) {
      chosen.push_back(*dictionary);
    }
  }
  return chosen;
}

}  // namespace pravela::shell
