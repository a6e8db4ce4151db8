#pragma once
// The table of every text the user reads in the app's own words, looked up
// by its English wording and a language code.
#include <map>
#include <string>
#include <string_view>

namespace shell {

// English text -> language code -> text in that language.
using Translations = std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;

// The whole table, built once on first use.
const Translations& translations();

// "Full credits at: <maker's host>/about": the key of the third credit line.
std::string fullCreditsKey();

// The text of englishText in language. A key or language the table lacks
// gives the English text back, so a screen never shows an empty label.
std::string translate(std::string_view englishText, std::string_view language);

}  // namespace shell
