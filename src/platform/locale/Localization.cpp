#include "platform/locale/Localization.h"

#include "platform/base/Log.h"

namespace {

struct Tables {
    std::string current = "Simplified Chinese";
    std::map<std::string, std::map<std::string, std::string>> terms;  // language -> term -> text
};

// Main thread only, like the screens that read it.
Tables& State() {
    static Tables t;
    return t;
}

}  // namespace

namespace Localization {

const std::string& CurrentLanguage() { return State().current; }

void SetCurrentLanguage(std::string language) {
    Tables& t = State();
    if (t.current == language) return;
    t.current = std::move(language);
    Log::Info("Language set to {}", t.current);
}

std::optional<std::string> Translate(const std::string& term) {
    const Tables& t = State();
    auto lang = t.terms.find(t.current);
    if (lang == t.terms.end()) return std::nullopt;
    auto it = lang->second.find(term);
    if (it == lang->second.end()) return std::nullopt;
    return it->second;
}

void LoadTerms(const std::string& language, const std::map<std::string, std::string>& terms) {
    auto& table = State().terms[language];
    for (const auto& [term, text] : terms) table[term] = text;
}

}  // namespace Localization
