#pragma once
// The current language and its term tables (term -> text shown to players).
#include <map>
#include <optional>
#include <string>

namespace Localization {

// "Simplified Chinese" until changed.
const std::string& CurrentLanguage();
void SetCurrentLanguage(std::string language);

// The current language's text for term; nullopt when that table lacks it.
std::optional<std::string> Translate(const std::string& term);

// Adds terms to a language's table; a term already there takes the new text.
void LoadTerms(const std::string& language, const std::map<std::string, std::string>& terms);

}  // namespace Localization
