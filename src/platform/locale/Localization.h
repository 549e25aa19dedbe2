#pragma once
// The current language and its term tables (term -> text shown to players).
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/base/Result.h"

namespace Localization {

// "Simplified Chinese" until changed.
const std::string& CurrentLanguage();
void SetCurrentLanguage(std::string language);

// The current language's text for term; nullopt when that table lacks it.
std::optional<std::string> Translate(const std::string& term);

// Adds terms to a language's table; a term already there takes the new text.
void LoadTerms(const std::string& language, const std::map<std::string, std::string>& terms);

// The game's term table: a CSV with a "Term" column, then one column a language (the
// header is the language's name) and an optional "Note" column for translators. An empty
// cell leaves the term untranslated in that language. An error names the file and line.
Status LoadTable(const std::filesystem::path& csvFile);
// StreamingAssets/locale/terms.csv, loaded once: the first Get does it when nobody has.
Status EnsureTableLoaded();

// What the screens show: the translation, or the term's own name when the current
// language has none (logged as a warning once a term and language).
std::string Get(const std::string& term);

}  // namespace Localization
