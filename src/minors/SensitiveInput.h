#pragma once
// Masks the listed sensitive words with asterisks while the player types into the
// input field on the same object. Each class reads its own copy of the word list (the
// text asset "sensitive.txt" in the streaming assets, replaced by the operator) once per
// process, at the first creation of one of its components.
//
// Our UI kit has one text input field, so the rich-text guard watches the same
// InputField as the plain one; the two differ only in keeping separate lists.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/base/Result.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Widgets.h"

namespace sensitive {

struct WordList {
    std::vector<std::string> words;
    int skippedStars = 0;  // words of asterisks only, dropped
};

// The list text: split at every ideographic comma (U+3001), each word trimmed of white
// space (ASCII, U+3000, no-break space, a byte-order mark); empty words dropped, and words
// of asterisks only, which would mask into the same text for ever.
WordList SplitWords(std::string_view text);
Result<WordList> ReadWords(const std::filesystem::path& file);
std::filesystem::path ListFile();

// One asterisk per UTF-16 unit, as the fields' limits count: a character outside the
// basic plane becomes two.
using Utf8::Utf16Length;

// Every place of word in text, left to right without overlap, replaced by mask.
std::string ReplaceAll(std::string_view text, std::string_view word, std::string_view mask);

// The first listed word present in text, masked in all its places; none when no word is
// present. The mask is built in builder.
std::optional<std::string> MaskFirst(std::string_view text, const std::vector<std::string>& words,
                                     std::string& builder);

// Reads the list for one class, logging what became of it.
std::vector<std::string> LoadFor(std::string_view who);

}  // namespace sensitive

template <typename Self>
class SensitiveGuard : public Behaviour<Self> {
public:
    static const std::vector<std::string>& Words() {
        static const std::vector<std::string> none;
        return s_words ? *s_words : none;
    }
    static bool WordsLoaded() { return s_words.has_value(); }
    static void ResetStaticStateForTests() { s_words.reset(); }

    void RemapReferences(const CloneMap& map) override {
        Behaviour<Self>::RemapReferences(map);
        map.RemapInPlace(m_field);
    }

protected:
    void Awake() override {
        if (!s_words) s_words = sensitive::LoadFor(Self::ShortTypeName());
    }

    void Start() override {
        InputField* field = this->template GetComponent<InputField>();
        if (!field) {
            Log::Error("{} on {}: no input field to guard", Self::ShortTypeName(), this->gameObject().name());
            return;
        }
        m_field = field;
        field->onValueChanged.Subscribe(this, &SensitiveGuard::OnChanged);
    }

private:
    void OnChanged(const std::string& text) {
        if (InputField* field = m_field.get()) OnInputChange(text, *field);
    }

    // One word a call: writing the text raises the change again, and that call takes the
    // next word still present.
    static void OnInputChange(const std::string& inputStr, InputField& field) {
        if (!s_words) return;
        std::optional<std::string> masked = sensitive::MaskFirst(inputStr, *s_words, s_builder);
        if (masked) field.SetText(*masked);
    }

    Handle<InputField> m_field;
    static inline std::optional<std::vector<std::string>> s_words;
    static inline std::string s_builder;
};

class SensitiveInput : public SensitiveGuard<SensitiveInput> {};

class SensitiveInputPro : public SensitiveGuard<SensitiveInputPro> {};
