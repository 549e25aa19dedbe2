// Sensitive-word masking of input fields: the shipped list, hostile lists, huge texts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "GameTestFixture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "minors/SensitiveInput.h"
#include "support/LogCapture.h"

namespace {

constexpr const char* kCjkExtB = "\xF0\xA0\x80\x80";  // U+20000, outside the basic plane

class SensitiveInputTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        SensitiveInput::ResetStaticStateForTests();
        SensitiveInputPro::ResetStaticStateForTests();
    }
    void TearDown() override {
        SensitiveInput::ResetStaticStateForTests();
        SensitiveInputPro::ResetStaticStateForTests();
        GameTestFixture::TearDown();
    }

    // Points the streaming assets at a folder holding only this list (none: no file).
    void UseList(const std::string* text) {
        std::filesystem::path dir = m_dataDir / ("assets" + std::to_string(++m_lists));
        std::filesystem::create_directories(dir);
        if (text) std::ofstream(dir / "sensitive.txt", std::ios::binary) << *text;
        Paths::SetStreamingAssetsDir(dir);
    }
    void UseList(const std::string& text) { UseList(&text); }

    // A field guarded from the first frame on; changes records every value-changed text,
    // outermost first.
    template <typename Guard = SensitiveInput>
    InputField& GuardedField(std::vector<std::string>* changes = nullptr) {
        GameObject& g = GameObject::Create("Input");
        InputField& f = g.AddComponent<InputField>();
        if (changes) f.onValueChanged.Subscribe([changes](const std::string& s) { changes->push_back(s); });
        g.AddComponent<Guard>();
        Engine::RunFrames(1);
        return f;
    }

    int m_lists = 0;
};

using Changes = std::vector<std::string>;

TEST_F(SensitiveInputTest, TheShippedListIsReadInItsOrder) {
    LogCapture log;
    GuardedField();
    const std::vector<std::string> expected = {"傻瓜", "笨蛋", "坏人", "坏人们", "Bad", kCjkExtB};
    EXPECT_EQ(SensitiveInput::Words(), expected);
    EXPECT_TRUE(log.HasContaining(LogLevel::Log, "6 sensitive words loaded"));
    EXPECT_FALSE(SensitiveInputPro::WordsLoaded()) << "the other class keeps its own list";
}

// Each nested change masks one word, the earlier of the list first, in all its places.
TEST_F(SensitiveInputTest, MasksOneWordAChangeInListOrder) {
    const std::string extB = kCjkExtB;
    struct Case {
        const char* name;
        std::string typed;
        Changes changes;
    };
    const std::vector<Case> cases = {
        {"two words, one thrice", "笨蛋和傻瓜和笨蛋又笨蛋", {"笨蛋和傻瓜和笨蛋又笨蛋", "笨蛋和**和笨蛋又笨蛋", "**和**和**又**"}},
        {"a shorter word listed first eats the longer", "坏人们来了", {"坏人们来了", "**们来了"}},
        {"latin words keep their case", "bad Bad BAD", {"bad Bad BAD", "bad *** BAD"}},
        {"two units outside the basic plane", "a" + extB + "b" + extB, {"a" + extB + "b" + extB, "a**b**"}},
        {"no word", "你好", {"你好"}},
        {"the mask of one word does not feed another", "傻Bad瓜", {"傻Bad瓜", "傻***瓜"}},
    };
    for (bool pro : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pro ? " (rich)" : ""));
            Changes changes;
            InputField& f = pro ? GuardedField<SensitiveInputPro>(&changes) : GuardedField<SensitiveInput>(&changes);
            f.SetText(c.typed);
            EXPECT_EQ(changes, c.changes);
            EXPECT_EQ(f.text(), c.changes.back());
        }
    }
}

// The field's limit and the mask count the same UTF-16 units: a character outside the
// basic plane is two asterisks in a full field as anywhere else, and never fits in one.
TEST_F(SensitiveInputTest, AFullFieldMasksACharacterOutsideTheBasicPlaneAsTwoAsterisks) {
    const std::string extB = kCjkExtB;
    struct Case {
        int limit;
        std::string typed, shown;
    } cases[] = {
        {4, "ab" + extB, "ab**"},
        {4, "abc" + extB, "abc"},  // one unit left: the character is not taken
        {2, extB, "**"},
        {3, extB + extB, "**"},
        {0, "abc" + extB, "abc**"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " in " + std::to_string(c.limit));
        InputField& f = GuardedField();
        f.characterLimit = c.limit;
        f.SetText(c.typed);
        EXPECT_EQ(f.text(), c.shown);
    }
}

TEST_F(SensitiveInputTest, ALongerWordListedFirstIsMaskedWhole) {
    UseList("坏人们、坏人");
    InputField& f = GuardedField();
    f.SetText("坏人们和坏人");
    EXPECT_EQ(f.text(), "***和**");
}

// Asterisk-only words would mask into the same text; spaces around words are the file's
// layout, not part of the word.
TEST_F(SensitiveInputTest, ReadingTheListTrimsWordsAndSkipsAsteriskOnlyOnes) {
    LogCapture log;
    UseList("\xEF\xBB\xBF**、 坏 、*、、\n\t笨\xE3\x80\x80\r\n、***\n");
    InputField& f = GuardedField();
    EXPECT_EQ(SensitiveInput::Words(), (std::vector<std::string>{"坏", "笨"}));
    EXPECT_EQ(log.Count(LogLevel::Warning, {"3 word(s) of asterisks only"}), 1);

    Changes changes;
    f.onValueChanged.Subscribe([&](const std::string& s) { changes.push_back(s); });
    f.SetText("x**坏 笨*");
    EXPECT_EQ(f.text(), "x*** **");
}

TEST_F(SensitiveInputTest, SplittingKeepsInnerSpacesAndOddCommas) {
    auto list = sensitive::SplitWords("  a b 、,c、、  ");
    EXPECT_EQ(list.words, (std::vector<std::string>{"a b", ",c"}));
    EXPECT_EQ(list.skippedStars, 0);
    EXPECT_TRUE(sensitive::SplitWords("").words.empty());
    EXPECT_TRUE(sensitive::SplitWords("、、 \n").words.empty());
}

TEST_F(SensitiveInputTest, AMissingOrEmptyListMasksNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        LogLevel level;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, LogLevel::Error, "the sensitive-word list is missing"},
        {"empty", std::string(), LogLevel::Warning, "holds no words; nothing is masked"},
        {"commas and stars only", std::string(" 、 **、\n"), LogLevel::Warning, "holds no words; nothing is masked"},
        {"above 16 MiB", std::string(17u << 20, 'x'), LogLevel::Error, "sensitive.txt is too big to read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SensitiveInput::ResetStaticStateForTests();
        UseList(c.file ? &*c.file : nullptr);
        LogCapture log;
        InputField& f = GuardedField();
        EXPECT_EQ(log.Count(c.level, {"SensitiveInput", c.line}), 1);
        EXPECT_FALSE(log.HasContaining(LogLevel::Log, "sensitive words loaded"));
        EXPECT_TRUE(SensitiveInput::WordsLoaded());
        EXPECT_TRUE(SensitiveInput::Words().empty());
        f.SetText("傻瓜**");
        EXPECT_EQ(f.text(), "傻瓜**");
        // Read once: a second field does not try (and log) again.
        log.Clear();
        GuardedField();
        EXPECT_TRUE(log.messages().empty());
    }
}

TEST_F(SensitiveInputTest, EachClassReadsItsListOncePerProcess) {
    InputField& plain = GuardedField<SensitiveInput>();
    UseList(nullptr);  // later reads find nothing
    LogCapture log;
    InputField& plain2 = GuardedField<SensitiveInput>();
    EXPECT_TRUE(log.messages().empty()) << "the plain list is not read again";
    InputField& rich = GuardedField<SensitiveInputPro>();
    EXPECT_EQ(log.Count(LogLevel::Error, {"SensitiveInputPro", "missing"}), 1);
    for (InputField* f : {&plain, &plain2, &rich}) f->SetText("傻瓜");
    EXPECT_EQ(plain.text(), "**");
    EXPECT_EQ(plain2.text(), "**");
    EXPECT_EQ(rich.text(), "傻瓜");
}

TEST_F(SensitiveInputTest, TypedTextIsMaskedAsItArrives) {
    InputField& f = GuardedField();
    f.ActivateInputField();
    for (const char* piece : {"你是", "傻", "瓜"}) {
        Input::BeginFrame();
        Input::FeedText(piece);
        Engine::Frame(1 / 60.0f);
    }
    EXPECT_EQ(f.text(), "你是**");
    // Typing on after the mask: the asterisks stay, the new word is caught too.
    Input::BeginFrame();
    Input::FeedText("Bad");
    Engine::Frame(1 / 60.0f);
    EXPECT_EQ(f.text(), "你是*****");
}

TEST_F(SensitiveInputTest, OnlyChangesThatNotifyAreMasked) {
    InputField& f = GuardedField();
    f.SetTextWithoutNotify("傻瓜");
    EXPECT_EQ(f.text(), "傻瓜") << "a silent set raises no change to mask";
    f.SetText("傻瓜!");
    EXPECT_EQ(f.text(), "**!");
}

TEST_F(SensitiveInputTest, NoMaskingBeforeTheFirstFrameOrAfterTheGuardIsGone) {
    GameObject& g = GameObject::Create("Input");
    InputField& f = g.AddComponent<InputField>();
    SensitiveInput& guard = g.AddComponent<SensitiveInput>();
    EXPECT_TRUE(SensitiveInput::WordsLoaded()) << "the list is read at creation";
    Engine::RunFrames(1);
    f.SetText("傻瓜");
    EXPECT_EQ(f.text(), "**");
    Object::Destroy(guard);
    Engine::RunFrames(1);
    f.SetText("笨蛋");
    EXPECT_EQ(f.text(), "笨蛋");
}

TEST_F(SensitiveInputTest, AGuardWithoutAFieldSaysSo) {
    LogCapture log;
    GameObject::Create("NoField").AddComponent<SensitiveInput>();
    Engine::RunFrames(1);
    EXPECT_EQ(log.Count(LogLevel::Error, {"SensitiveInput on NoField", "no input field"}), 1);
}

// A copy of a guarded field masks its own text, not the original's.
TEST_F(SensitiveInputTest, ACopiedFieldIsGuardedOnItsOwn) {
    GameObject& tmpl = Object::CreateTemplate("InputTemplate");
    tmpl.AddComponent<InputField>();
    tmpl.AddComponent<SensitiveInput>();
    GameObject& a = Object::Instantiate(tmpl);
    GameObject& b = Object::Instantiate(tmpl);
    Engine::RunFrames(1);
    InputField& fa = *a.GetComponent<InputField>();
    InputField& fb = *b.GetComponent<InputField>();
    fa.SetText("原文");
    fb.SetText("傻瓜");
    EXPECT_EQ(fa.text(), "原文");
    EXPECT_EQ(fb.text(), "**");

    // A copy of a live field, written before its first frame: the copied subscription
    // belongs to the copied guard, which writes into the copied field.
    GameObject& c = Object::Instantiate(b);
    InputField& fc = *c.GetComponent<InputField>();
    fb.SetTextWithoutNotify("原文");
    fc.SetText("笨蛋");
    EXPECT_EQ(fc.text(), "**");
    EXPECT_EQ(fb.text(), "原文");
}

TEST_F(SensitiveInputTest, AHugeTextIsMaskedInAFewChanges) {
    std::string typed;
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        typed += i % 3 == 0 ? "傻瓜" : i % 3 == 1 ? "x坏人们" : "Bad";
        expected += i % 3 == 0 ? "**" : i % 3 == 1 ? "x**们" : "***";
    }
    Changes changes;
    InputField& f = GuardedField(&changes);
    f.SetText(typed);
    EXPECT_EQ(changes.size(), 4u) << "one change a listed word present";
    EXPECT_TRUE(f.text() == expected);
}

// Every listed word present, each in its own nested change: the nesting is as deep as
// the list is long, and it ends.
TEST_F(SensitiveInputTest, AHugeListNestsOnceAWord) {
    std::string list;
    std::string typed;
    const int kWords = 300;
    for (int i = 0; i < kWords; ++i) {
        std::string w = "w" + std::to_string(i) + "#";
        list += w + "、";
        typed += w;
    }
    UseList(list);
    Changes changes;
    InputField& f = GuardedField(&changes);
    f.SetText(typed);
    EXPECT_EQ(changes.size(), static_cast<size_t>(kWords) + 1);
    EXPECT_EQ(f.text().find_first_not_of('*'), std::string::npos);
    EXPECT_EQ(sensitive::Utf16Length(f.text()), typed.size());
}

TEST_F(SensitiveInputTest, MaskLengthCountsUtf16Units) {
    EXPECT_EQ(sensitive::Utf16Length(""), 0u);
    EXPECT_EQ(sensitive::Utf16Length("abc"), 3u);
    EXPECT_EQ(sensitive::Utf16Length("傻瓜"), 2u);
    EXPECT_EQ(sensitive::Utf16Length("\xC3\xA9"), 1u);  // é
    EXPECT_EQ(sensitive::Utf16Length(std::string("a") + kCjkExtB + "\xF0\x9F\x98\x80"), 5u);
}

}  // namespace
