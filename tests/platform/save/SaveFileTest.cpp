/*
 * Checks a keyed JSON save format from single values up to whole files on disk. Values go through
 * typed Put and Read calls on a document, or through SaveKey and LoadKey, which do the same for
 * one key of a file. The tests compare exact bytes, since the order of keys, the number format and
 * the escapes are part of the format, and they compare error texts, which must name the key and
 * the source. Size and depth limits, refused values and failed writes are covered too, with the
 * rule that a failure leaves the document or file as it was. File tests work in a temporary folder
 * of their own.
 */
#include "support/TempDir.h"
#include "platform/save/SaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A small stand-in for the game's level records.
enum class Enemy { ARCHER = 0, BULKY = 1, CANNON = 2 };
// Unscoped enums, unlike Enemy, so both kinds of enum go through the writer and reader; both are
// stored as plain integers.
enum Ladder { LADDER_NORMAL = 0, LADDER_MOVE = 1 };
enum Castle { CASTLE = 0, SPEAR = 1, ROLLER = 2, FOOTHOLD = 3 };

// The member initialisers matter: a member that is absent from the JSON keeps the value set here.
struct EnemyRecord {
    Enemy m_category = Enemy::ARCHER;
    // No list and an empty list are different values: the first is written as null, the second as
    // [].
    std::optional<std::vector<float>> m_listFirePattern;
    // Compares floats exactly, so the expected values must be those a read really yields, rounding
    // included.
    bool operator==(const EnemyRecord&) const = default;
};

}  // namespace

// A specialisation has to be declared in a namespace that encloses its primary template, so the
// unnamed namespace is closed before it and opened again after. It must also come before the first
// use that would instantiate SaveRecord for this type.
template <>
struct SaveRecord<EnemyRecord> {
    static void Write(SaveWriter& w, const EnemyRecord& e) {
        // Members come out in the order of these calls, and the byte comparisons below depend on
        // it.
        w.Member("m_category", e.m_category);
        w.Member("m_listFirePattern", e.m_listFirePattern);
    }
    static Status Read(const SaveReader& r, EnemyRecord& e) {
        // The first failure ends the read, so the error is about the first member that does not
        // fit. A missing member is not a failure, as the {} record further down shows.
        if (Status s = r.Get("m_category", e.m_category); !s) return s;
        return r.Get("m_listFirePattern", e.m_listFirePattern);
    }
};

namespace {

// The compact text that SaveExampleLevel must produce byte for byte. The keys stand in the reverse
// of the order they are saved in, because a saved key goes to the front of the file: iTowerHeight
// is saved first and ends up last.
const char* kExample =
    R"({"listLabel":{"__type":"List<int32>","value":[0,3]},)"
    R"("listLadderCategory":{"__type":"List<LADDER_CATEGORY>","value":[0,1,0]},)"
    R"("listCastleCategory":{"__type":"List<CASTLE_CATEGORY>","value":[0,0,3]},)"
    R"("EnemyData":{"__type":"EnemyData","value":{"m_category":0,"m_listFirePattern":[1.5,0.8]}},)"
    R"("iTowerHeight":{"__type":"int32","value":3}})";

// The value of a read that must succeed (a failure is reported, not dereferenced).
template <typename T>
T Ok(const Result<T>& r) {
    // Reports the failure and lets the test run on with a default value, so one bad read does not
    // hide the checks after it.
    EXPECT_TRUE(r) << r.error();
    return r ? *r : T{};
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = MakeTempDir("parrox_save");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw, so a file that cannot be removed does not fail a
        // test that has already finished.
        fs::remove_all(m_dir, ec);
    }

    static std::string ReadBytes(const fs::path& p) {
        // Binary mode keeps line ends as they are on disk. A file that cannot be opened comes back
        // as an empty string.
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteBytes(const fs::path& p, std::string_view text) {
        // Bypasses the save code, so tests can lay down broken, foreign or left-over content. The
        // temporary stream closes at the end of its statement, so the bytes can be read back as
        // soon as this returns.
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    // The level of the example, saved one key at a time as the editor does.
    static void SaveExampleLevel(const fs::path& path) {
        const EnemyRecord enemy{Enemy::ARCHER, std::vector<float>{1.5f, 0.8f}};
        // The order of these five calls fixes the order of keys in the file; changing it breaks
        // the comparison with kExample. An ASSERT in a helper leaves only the helper, not the test
        // that called it.
        ASSERT_TRUE(SaveKey(path, "iTowerHeight", "int32", 3));
        // Saved through an optional: one that holds a value writes the record itself, with no
        // extra wrapping.
        ASSERT_TRUE(SaveKey(path, "EnemyData", "EnemyData", std::optional<EnemyRecord>(enemy)));
        ASSERT_TRUE(SaveKey(path, "listCastleCategory", "List<CASTLE_CATEGORY>", std::vector<Castle>{CASTLE, CASTLE, FOOTHOLD}));
        ASSERT_TRUE(SaveKey(path, "listLadderCategory", "List<LADDER_CATEGORY>",
                            std::vector<Ladder>{LADDER_NORMAL, LADDER_MOVE, LADDER_NORMAL}));
        ASSERT_TRUE(SaveKey(path, "listLabel", "List<int32>", std::vector<int>{0, 3}));
    }

    static void ExpectExampleLevel(const SaveDocument& doc) {
        // Reads with the same types the saver used. Errors are checked before the result is
        // dereferenced, since a failed result holds no value.
        Result<int> height = doc.Read<int>("iTowerHeight");
        ASSERT_TRUE(height) << height.error();
        EXPECT_EQ(*height, 3);
        Result<std::optional<EnemyRecord>> enemy = doc.Read<std::optional<EnemyRecord>>("EnemyData");
        ASSERT_TRUE(enemy) << enemy.error();
        EXPECT_EQ(*enemy, (EnemyRecord{Enemy::ARCHER, std::vector<float>{1.5f, 0.8f}}));
        Result<std::vector<Castle>> castles = doc.Read<std::vector<Castle>>("listCastleCategory");
        ASSERT_TRUE(castles) << castles.error();
        EXPECT_EQ(*castles, (std::vector<Castle>{CASTLE, CASTLE, FOOTHOLD}));
        Result<std::vector<Ladder>> ladders = doc.Read<std::vector<Ladder>>("listLadderCategory");
        ASSERT_TRUE(ladders) << ladders.error();
        EXPECT_EQ(*ladders, (std::vector<Ladder>{LADDER_NORMAL, LADDER_MOVE, LADDER_NORMAL}));
        Result<std::vector<int>> labels = doc.Read<std::vector<int>>("listLabel");
        ASSERT_TRUE(labels) << labels.error();
        EXPECT_EQ(*labels, (std::vector<int>{0, 3}));
    }

    static SaveDocument Parsed(std::string_view text, std::string source = "test") {
        // The source is only a name for error messages; nothing is opened. If parsing fails, that
        // is reported and an empty document is returned, so later reads fail with errors of their
        // own.
        Result<SaveDocument> doc = SaveDocument::Parse(text, std::move(source));
        EXPECT_TRUE(doc) << doc.error();
        return doc ? *doc : SaveDocument();
    }

    fs::path m_dir;
};

TEST_F(SaveFileTest, KeyByKeySavesGiveTheLevelFileBytes) {
    const fs::path path = m_dir / "Parrox" / "Stages" / "Stage_x.txt";  // folders do not exist yet
    SaveExampleLevel(path);
    // The folders are made by the first save, and the next four each read the file, add one key
    // and write it again.
    EXPECT_EQ(ReadBytes(path), kExample);
    // The write goes through a .tmp file beside the target, which must be gone after a successful
    // save.
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));

    Result<SaveDocument> doc = SaveDocument::Load(path);
    ASSERT_TRUE(doc) << doc.error();
    ExpectExampleLevel(*doc);
    // The one-call route must give the same value as loading the document and reading from it.
    Result<std::vector<int>> labels = LoadKey<std::vector<int>>(path, "listLabel");
    ASSERT_TRUE(labels) << labels.error();
    EXPECT_EQ(*labels, (std::vector<int>{0, 3}));

    // Saving the same level again changes nothing.
    SaveExampleLevel(path);
    // Each save moves its key to the front and drops the old entry, so the same five saves in the
    // same order end in the same arrangement.
    EXPECT_EQ(ReadBytes(path), kExample);
}

TEST_F(SaveFileTest, ForeignKeysKeepTheirPlaceAndTheirTokens) {
    const fs::path path = m_dir / "Stage_y.txt";
    // Two keys the saver knows nothing about surround a stale iTowerHeight of 9. Spellings such as
    // 1.50, 1e2, -0 and the escaped A would change if the values were parsed and printed again.
    WriteBytes(path,
               "{ \"foreign\" : { \"__type\" : \"x\" , \"value\" : [ 1.50 , 1e2, -0, \"a b\\u0041\" ] } ,\n"
               "  \"iTowerHeight\": {\"__type\":\"int32\",\"value\":9},\n"
               "  \"other\": null }\n");
    SaveExampleLevel(path);
    // The length less one cuts the closing brace off kExample, so the foreign keys can follow.
    // They lose the white space between tokens but keep each token as spelled; the old 9 is gone
    // and the new 3 stands among the saved keys.
    EXPECT_EQ(ReadBytes(path), std::string(kExample, std::strlen(kExample) - 1) +
                                   R"(,"foreign":{"__type":"x","value":[1.50,1e2,-0,"a b\u0041"]},"other":null})");
}

TEST_F(SaveFileTest, WhiteSpaceBetweenTokensReadsTheSame) {
    // Starts with a UTF-8 byte order mark and mixes tabs, CRLF and LF, also inside nested values
    // and before commas.
    const char* pretty =
        "\xEF\xBB\xBF{\r\n"
        "\t\"listLabel\" : {\"__type\" : \"List<int32>\", \"value\" : [ 0 , 3 ] },\n"
        "\t\"listLadderCategory\":{\"__type\":\"List<LADDER_CATEGORY>\",\"value\":[0,\n1,\n0]},\n"
        "\t\"listCastleCategory\":\n{\"__type\":\"List<CASTLE_CATEGORY>\",\"value\":[0,0,3]}  ,\n"
        "\t\"EnemyData\": {\"__type\": \"EnemyData\", \"value\": {\n\t\t\"m_category\": 0,\n"
        "\t\t\"m_listFirePattern\": [1.5, 0.8]\n\t}},\n"
        "\t\"iTowerHeight\": {\"__type\": \"int32\", \"value\": 3}\n"
        "}\n";
    SaveDocument doc = Parsed(pretty);
    ExpectExampleLevel(doc);
    // Writing out gives the compact form, with neither the mark nor the white space.
    EXPECT_EQ(doc.ToText(), kExample);
}

TEST_F(SaveFileTest, ErrorsNameTheKeyAndTheFile) {
    const std::string source = "Parrox/Stages/Stage_x.txt";
    // An entry is an object in which "value" is either the only member or the second one; the
    // cases put it first of two, third, or leave it out. The integer cases step outside 32 bits,
    // such as -2147483649, one below the smallest.
    struct Case {
        const char* text;
        const char* key;
        const char* want;  // part of the error
    } cases[] = {
        {R"({"listLabel":{"__type":"List<int32>","value":[0]}})", "iTowerHeight",
         R"(Key "iTowerHeight" was not found in file Parrox/Stages/Stage_x.txt)"},
        {R"({"iTowerHeight":{"__type":"int32"}})", "iTowerHeight", "second or only member"},
        {R"({"iTowerHeight":{"__type":"int32","other":1,"value":3}})", "iTowerHeight", "second or only member"},
        {R"({"iTowerHeight":{"value":3,"__type":"int32"}})", "iTowerHeight", "second or only member"},
        {R"({"iTowerHeight":{}})", "iTowerHeight", "second or only member"},
        {R"({"iTowerHeight":3})", "iTowerHeight", "is an integer, not an object"},
        {R"({"iTowerHeight":{"__type":"int32","value":"3"}})", "iTowerHeight", "expected an integer, found a string"},
        {R"({"iTowerHeight":{"__type":"int32","value":1.5}})", "iTowerHeight", "expected an integer, found 1.5"},
        {R"({"iTowerHeight":{"__type":"int32","value":5000000000}})", "iTowerHeight", "5000000000 is out of range"},
        {R"({"iTowerHeight":{"__type":"int32","value":-2147483649}})", "iTowerHeight", "out of range"},
        {R"({"iTowerHeight":{"__type":"int32","value":1e300}})", "iTowerHeight", "out of range"},
        {R"({"iTowerHeight":{"__type":"int32","value":null}})", "iTowerHeight", "expected an integer, found null"},
    };
    for (const Case& c : cases) {
        // These texts are valid JSON, so parsing succeeds and the failure comes from the read of
        // the key.
        Result<int> r = Parsed(c.text, source).Read<int>(c.key);
        ASSERT_FALSE(r) << c.text;
        EXPECT_NE(r.error().find(c.want), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(std::string("\"") + c.key + "\""), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(source), std::string::npos) << r.error();
    }
}

TEST_F(SaveFileTest, ErrorsInsideValuesNameThePlace) {
    // Below the key, the error gives a path to the value: a member name, then an index counted
    // from zero. In [1,"x"] the fault is at m_listFirePattern[1]. The value 1e39 is a valid JSON
    // number but exceeds the largest float, about 3.4e38.
    struct Case {
        const char* value;
        const char* want;
    } cases[] = {
        {R"({"m_category":"CANNON"})", R"(Key "EnemyData" in file s: m_category: expected an integer, found a string)"},
        {R"({"m_listFirePattern":[1,"x"]})", R"(Key "EnemyData" in file s: m_listFirePattern[1]: expected a number, found a string)"},
        {R"({"m_listFirePattern":{"a":1}})", "m_listFirePattern: expected an array, found an object"},
        {R"({"m_listFirePattern":[1e39]})", "m_listFirePattern[0]: 1e+39 is out of float range"},
        {R"(5)", R"(Key "EnemyData" in file s: expected an object, found an integer)"},
    };
    for (const Case& c : cases) {
        std::string text = std::string(R"({"EnemyData":{"__type":"EnemyData","value":)") + c.value + "}}";
        // Read as an optional record, so null would be accepted; anything else that is not an
        // object still fails.
        Result<std::optional<EnemyRecord>> r = Parsed(text, "s").Read<std::optional<EnemyRecord>>("EnemyData");
        ASSERT_FALSE(r) << text;
        EXPECT_NE(r.error().find(c.want), std::string::npos) << r.error();
    }
    // A plain vector has no absent state, so null is an error here, unlike for the optional list
    // in EnemyRecord.
    Result<std::vector<int>> list = Parsed(R"({"listLabel":{"value":null}})", "s").Read<std::vector<int>>("listLabel");
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error(), R"(Key "listLabel" in file s: expected an array, found null)");
}

TEST_F(SaveFileTest, UnreadableFilesNameTheFile) {
    // Covers empty and blank input, a missing brace, text after the end, a top level that is not
    // an object, numbers with a leading zero, and a byte that is not valid UTF-8.
    const char* bad[] = {"", "   ", "not json", R"({"a":1)", R"({"a":1}x)", R"([1,2])", "\"text\"", R"({"a":01})", R"({"a":-00})",
                         "{\"a\":\"\xFF\"}"};
    for (const char* text : bad) {
        Result<SaveDocument> doc = SaveDocument::Parse(text, "Stage_normal_0001");
        ASSERT_FALSE(doc) << text;
        // A search that may only match at position 0, which tests that the message starts with the
        // file's name.
        EXPECT_EQ(doc.error().rfind("File Stage_normal_0001 ", 0), 0u) << doc.error();
    }

    const fs::path broken = m_dir / "broken.txt";
    WriteBytes(broken, "{\"iTowerHeight\":");
    Result<int> r = LoadKey<int>(broken, "iTowerHeight");
    ASSERT_FALSE(r);
    // LoadKey adds the key to the document's own error, so the message tells both which key was
    // wanted and which file is at fault.
    EXPECT_NE(r.error().find("\"iTowerHeight\""), std::string::npos) << r.error();
    EXPECT_NE(r.error().find(broken.string() + " is not valid JSON"), std::string::npos) << r.error();

    Result<int> missing = LoadKey<int>(m_dir / "none.txt", "iTowerHeight");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Key \"iTowerHeight\" could not be read: File " + (m_dir / "none.txt").string() + " was not found");

    // A folder exists but cannot be read as a save, and it gets a message different from that of a
    // missing file.
    Result<SaveDocument> folder = SaveDocument::Load(m_dir);
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().find("is not a regular file"), std::string::npos);
}

TEST_F(SaveFileTest, NestingBeyondTheLimitIsRefusedBeforeParsing) {
    // {"iTowerHeight":..,"deep":{"value":<k arrays>}}: the file's object is level 1,
    // "deep"'s object level 2, so k arrays reach level 2 + k.
    auto withArrays = [](int k, std::string_view inner = "0") {
        // With k at 62 the innermost array is at level 64 and is accepted; with 63 it is at level
        // 65 and refused.
        return R"({"iTowerHeight":{"value":3},"deep":{"value":)" + std::string(k, '[') + std::string(inner) +
               std::string(k, ']') + "}}";
    };
    auto withObjects = [](int k) {
        std::string v;
        for (int i = 0; i < k; ++i) v += R"({"a":)";
        // The innermost value is a number, which adds no level, so objects count the same way as
        // arrays.
        v += "1" + std::string(k, '}');
        return R"({"iTowerHeight":{"value":3},"deep":{"value":)" + v + "}}";
    };
    const int limit = SaveDocument::kMaxDepth;
    // Pins the number itself, because the expected error text below spells out 64.
    ASSERT_EQ(limit, 64);
    struct Case {
        const char* what;
        std::string text;
        bool readable;
    };
    // The string case ends in an escaped quote and a brace: a depth count that took that quote for
    // the end of the string would go on to count the brace. The unclosed case must report its
    // depth, not its missing brackets, so the check has to come before the parser.
    const Case cases[] = {
        {"arrays at the limit", withArrays(limit - 2), true},
        {"arrays one past", withArrays(limit - 1), false},
        {"objects at the limit", withObjects(limit - 2), true},
        {"objects one past", withObjects(limit - 1), false},
        {"hostile depth", withArrays(100000), false},
        {"hostile depth, never closed", "{\"a\":" + std::string(100000, '['), false},
        {"brackets inside a string do not nest", withArrays(1, "\"" + std::string(100000, '[') + "\\\"{\""), true},
        {"deep in the key that is read", R"({"iTowerHeight":{"value":)" + std::string(80, '[') + "3" + std::string(80, ']') + "}}",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = m_dir / "Stage_deep.txt";
        WriteBytes(file, c.text);
        // The same text is tried from memory and from disk, and both routes must give the same
        // result and the same message.
        for (const Result<SaveDocument>& doc : {SaveDocument::Parse(c.text, file.string()), SaveDocument::Load(file)}) {
            if (c.readable) {
                ASSERT_TRUE(doc) << doc.error();
                EXPECT_EQ(Ok(doc->Read<int>("iTowerHeight")), 3);
                EXPECT_EQ(doc->ToText(), c.text);  // the deep member is kept as it was
            } else {
                ASSERT_FALSE(doc);
                // Refused as a whole document, even where the wanted key itself is shallow.
                EXPECT_EQ(doc.error(), "File " + file.string() + " nests arrays and objects deeper than 64 levels");
            }
        }
    }
}

TEST_F(SaveFileTest, FilesLargerThanTheLimitAreRefusedUnread) {
    // A valid document padded with blanks to the limit, and one byte past it.
    const std::string body = R"({"iTowerHeight":{"value":3}})";
    const fs::path file = m_dir / "Stage_big.txt";
    // The limit is inclusive: exactly kMaxBytes is read, one byte more is refused.
    for (std::size_t size : {SaveDocument::kMaxBytes, SaveDocument::kMaxBytes + 1}) {
        SCOPED_TRACE(size);
        // Trailing blanks are valid after the closing brace, so size is the only thing that can
        // make the text fail.
        const std::string text = body + std::string(size - body.size(), ' ');
        WriteBytes(file, text);
        for (const Result<SaveDocument>& doc : {SaveDocument::Parse(text, file.string()), SaveDocument::Load(file)}) {
            if (size <= SaveDocument::kMaxBytes) {
                ASSERT_TRUE(doc) << doc.error();
                EXPECT_EQ(Ok(doc->Read<int>("iTowerHeight")), 3);
            } else {
                ASSERT_FALSE(doc);
                // The message gives the real size, so the loaded file and the in-memory text must
                // both report kMaxBytes + 1.
                EXPECT_EQ(doc.error(), "File " + file.string() + " is " + std::to_string(size) + " bytes, more than the " +
                                           std::to_string(SaveDocument::kMaxBytes) + " a save file may hold");
            }
        }
    }
}

TEST_F(SaveFileTest, RecordsTakeMembersByNameAndKeepDefaults) {
    // Members may come in any order, and unknown ones are skipped whatever they contain. A missing
    // list and a null list both read as no list, while [] reads as a list of length zero.
    struct Case {
        const char* value;
        EnemyRecord want;
    } cases[] = {
        {R"({"m_listFirePattern":[2,100],"extra":{"a":[1,{"b":null}]}})", {Enemy::ARCHER, std::vector<float>{2, 100}}},
        {R"({"m_category":2,"junk":"x"})", {Enemy::CANNON, std::nullopt}},
        {R"({"m_listFirePattern":[0.25],"m_category":1})", {Enemy::BULKY, std::vector<float>{0.25f}}},
        {R"({"m_category":0,"m_listFirePattern":null})", {Enemy::ARCHER, std::nullopt}},
        {R"({"m_category":0,"m_listFirePattern":[]})", {Enemy::ARCHER, std::vector<float>{}}},
        {R"({})", {}},
    };
    for (const Case& c : cases) {
        // The entry has no "__type" at all: the read goes by "value" and the C++ type asked for.
        std::string text = std::string(R"({"EnemyData":{"value":)") + c.value + "}}";
        Result<EnemyRecord> r = Parsed(text).Read<EnemyRecord>("EnemyData");
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, c.want) << c.value;
    }
}

TEST_F(SaveFileTest, AbsentValuesAreWrittenAsNullAndReadBackAbsent) {
    SaveDocument doc("mem");
    ASSERT_TRUE(doc.Put("EnemyData", "EnemyData", std::optional<EnemyRecord>()));
    ASSERT_TRUE(doc.Put("Enemy", "EnemyData", EnemyRecord{Enemy::BULKY, std::nullopt}));
    // "Enemy" was put last and so comes first. The null stands in two places: for a whole record
    // and for one member inside a record.
    EXPECT_EQ(doc.ToText(), R"({"Enemy":{"__type":"EnemyData","value":{"m_category":1,"m_listFirePattern":null}},)"
                            R"("EnemyData":{"__type":"EnemyData","value":null}})");
    SaveDocument back = Parsed(doc.ToText());
    Result<std::optional<EnemyRecord>> none = back.Read<std::optional<EnemyRecord>>("EnemyData");
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(none->has_value());
    Result<EnemyRecord> enemy = back.Read<EnemyRecord>("Enemy");
    ASSERT_TRUE(enemy) << enemy.error();
    EXPECT_EQ(*enemy, (EnemyRecord{Enemy::BULKY, std::nullopt}));
    // A record that must be there cannot be null.
    EXPECT_FALSE(back.Read<EnemyRecord>("EnemyData"));
}

TEST_F(SaveFileTest, StringEscapesRoundTrip) {
    // The literals are split after \x9C and \x9D because a hex escape takes in all hex digits that
    // follow; the letters e and f would otherwise become part of it.
    const std::string tricky = "a\"b/c\\d\xE2\x80\x9C" "e\xE2\x80\x9D" "f\b\t\n\f\rg\x01h中文";
    SaveDocument doc("mem");
    ASSERT_TRUE(doc.Put(tricky, "string", tricky));
    // Besides what JSON requires, the writer puts a backslash before the slash and before the
    // curly quotes, and leaves the control byte 0x01 raw. The reader has to accept both, or the
    // file could not be read back.
    const std::string token = "\"a\\\"b\\/c\\\\d\\\xE2\x80\x9C" "e\\\xE2\x80\x9D" "f\\b\\t\\n\\f\\rg\x01h中文\"";
    EXPECT_EQ(doc.ToText(), "{" + token + R"(:{"__type":"string","value":)" + token + "}}");

    SaveDocument back = Parsed(doc.ToText());
    // The lookup uses the decoded key, not its escaped spelling.
    EXPECT_TRUE(back.Has(tricky));
    Result<std::string> value = back.Read<std::string>(tricky);
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ(*value, tricky);
    EXPECT_EQ(back.ToText(), doc.ToText());  // foreign tokens stay as they were

    // Standard JSON escapes read as well.
    Result<std::string> plain = Parsed(R"({"\u006by":{"value":"\u4e2d\"\/"}})").Read<std::string>("ky");
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(*plain, "中\"/");
}

TEST_F(SaveFileTest, PutMovesTheKeyFirstAndDropsEarlierCopies) {
    // Duplicate keys are accepted on parsing; "b" stands here twice, with 2 and with 4.
    SaveDocument doc = Parsed(R"({"a":{"value":1},"b":{"value":2},"c":{"value":3},"b":{"value":4}})");
    EXPECT_TRUE(doc.Has("b"));
    EXPECT_EQ(Ok(doc.Read<int>("b")), 2);  // the first of duplicates
    ASSERT_TRUE(doc.Put("b", "int32", 5));
    // Both old copies of "b" are gone, so the later one cannot come back to light in a following
    // read. The others keep their order.
    EXPECT_EQ(doc.ToText(), R"({"b":{"__type":"int32","value":5},"a":{"value":1},"c":{"value":3}})");
    ASSERT_TRUE(doc.Put("new", "bool", true));
    EXPECT_EQ(doc.ToText(), R"({"new":{"__type":"bool","value":true},"b":{"__type":"int32","value":5},"a":{"value":1},"c":{"value":3}})");
    EXPECT_FALSE(doc.Has("d"));
}

TEST_F(SaveFileTest, UnwritableValuesFailAndLeaveTheDocument) {
    SaveDocument doc = Parsed(R"({"a":{"value":1}})", "file.txt");
    const std::string before = doc.ToText();
    // JSON has no spelling for NaN, so one bad element fails the whole list.
    Status nan = doc.Put("pattern", "List<float>", std::vector<float>{1.0f, std::numeric_limits<float>::quiet_NaN()});
    ASSERT_FALSE(nan);
    EXPECT_NE(nan.error().find("Key \"pattern\""), std::string::npos) << nan.error();
    EXPECT_NE(nan.error().find("file.txt"), std::string::npos) << nan.error();
    EXPECT_FALSE(doc.Put("name", "string", std::string("bad\xC0\xAF")));  // overlong '/'
    EXPECT_FALSE(doc.Put("a", "string", std::string("\xED\xA0\x80")));    // surrogate
    // Keys are held to the same UTF-8 rule as string values.
    EXPECT_FALSE(doc.Put("bad\xFF", "int32", 1));
    // Matters most for "a", which already existed: its old entry must not be removed before the
    // new value is known to be writable.
    EXPECT_EQ(doc.ToText(), before);
}

TEST_F(SaveFileTest, ValuesOfEveryKindRoundTrip) {
    SaveDocument doc("mem");
    // The second record is all defaults. The floats cover a plain decimal and both exponent forms.
    const std::vector<EnemyRecord> enemies{{Enemy::CANNON, std::vector<float>{0.1f, 1e-6f, 123456789.0f}}, {}};
    ASSERT_TRUE(doc.Put("min", "int32", std::numeric_limits<std::int32_t>::min()));
    ASSERT_TRUE(doc.Put("max", "int32", std::numeric_limits<std::int32_t>::max()));
    ASSERT_TRUE(doc.Put("on", "bool", false));
    ASSERT_TRUE(doc.Put("name", "string", std::string("骑士")));
    ASSERT_TRUE(doc.Put("names", "List<string>", std::vector<std::string>{"", "b"}));
    ASSERT_TRUE(doc.Put("f", "float", -0.0f));
    ASSERT_TRUE(doc.Put("enemies", "List<EnemyData>", enemies));
    // Entries stand in the reverse of the order they were put in. Floats are written with at most
    // seven significant digits, so 123456789 becomes 1.234568E+08.
    EXPECT_EQ(doc.ToText(),
              R"({"enemies":{"__type":"List<EnemyData>","value":[{"m_category":2,"m_listFirePattern":[0.1,1E-06,1.234568E+08]},)"
              R"({"m_category":0,"m_listFirePattern":null}]},"f":{"__type":"float","value":-0},)"
              R"("names":{"__type":"List<string>","value":["","b"]},"name":{"__type":"string","value":"骑士"},)"
              R"("on":{"__type":"bool","value":false},"max":{"__type":"int32","value":2147483647},)"
              R"("min":{"__type":"int32","value":-2147483648}})");
    SaveDocument back = Parsed(doc.ToText());
    EXPECT_EQ(Ok(back.Read<std::int32_t>("min")), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Ok(back.Read<std::int32_t>("max")), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Ok(back.Read<bool>("on")), false);
    EXPECT_EQ(Ok(back.Read<std::string>("name")), "骑士");
    EXPECT_EQ(Ok(back.Read<std::vector<std::string>>("names")), (std::vector<std::string>{"", "b"}));
    // Zero and negative zero compare equal, so only the sign bit can show that the minus survived.
    EXPECT_TRUE(std::signbit(Ok(back.Read<float>("f"))));
    Result<std::vector<EnemyRecord>> got = back.Read<std::vector<EnemyRecord>>("enemies");
    ASSERT_TRUE(got) << got.error();
    ASSERT_EQ(got->size(), 2u);
    // The large value returns as 123456800, the seven digits that were written, while 0.1 and 1e-6
    // come back exactly.
    EXPECT_EQ((*got)[0].m_listFirePattern, (std::vector<float>{0.1f, 1e-6f, 123456800.0f}));
    EXPECT_EQ((*got)[1], EnemyRecord{});
    // Any JSON number reads as a float; a whole float reads as an int.
    SaveDocument loose = Parsed(R"({"f":{"value":2},"i":{"value":3.0},"e":{"value":7}})");
    EXPECT_EQ(Ok(loose.Read<float>("f")), 2.0f);
    EXPECT_EQ(Ok(loose.Read<int>("i")), 3);
    // The enum has a fixed underlying type, so 7 is a legal value although no enumerator has it; a
    // caller must check before using it as an index or in a switch.
    EXPECT_EQ(static_cast<int>(Ok(loose.Read<Enemy>("e"))), 7);  // range checks are the caller's
    // Numbers are not converted to bool or string, not even a whole one.
    EXPECT_FALSE(loose.Read<bool>("i"));
    EXPECT_FALSE(loose.Read<std::string>("i"));
    // The range follows the type asked for: 300 does not fit in 8 bits, and an unsigned type takes
    // no negative number.
    EXPECT_FALSE(Parsed(R"({"b":{"value":300}})").Read<std::uint8_t>("b"));
    EXPECT_FALSE(Parsed(R"({"b":{"value":-1}})").Read<std::uint32_t>("b"));
}

TEST_F(SaveFileTest, AtomicWritesReplaceOrLeaveTheOldFile) {
    const fs::path path = m_dir / "a" / "b" / "save.txt";
    // Also creates the folders. The stale .tmp must neither stop the save nor find its way into
    // the result.
    WriteBytes(path.string() + ".tmp", "left over from a crash");
    ASSERT_TRUE(SaveKey(path, "k", "int32", 1));
    EXPECT_EQ(ReadBytes(path), R"({"k":{"__type":"int32","value":1}})");
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
    // The second save replaces an existing file, where the first one created it.
    ASSERT_TRUE(SaveKey(path, "k", "int32", 2));
    EXPECT_EQ(ReadBytes(path), R"({"k":{"__type":"int32","value":2}})");

    // A file that does not read is not overwritten.
    const fs::path broken = m_dir / "broken.txt";
    WriteBytes(broken, "{oops");
    // Saving one key has to read the file first to keep the others; when that read fails, the save
    // stops before anything is written.
    Status s = SaveKey(broken, "k", "int32", 3);
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().find("Key \"k\""), std::string::npos) << s.error();
    EXPECT_NE(s.error().find(broken.string()), std::string::npos) << s.error();
    EXPECT_EQ(ReadBytes(broken), "{oops");

    // Nor is anything touched when the target cannot be replaced.
    const fs::path folder = m_dir / "folder";
    // A folder with something in it cannot be replaced by a file, which makes the last step of the
    // write fail after the .tmp may already exist.
    fs::create_directories(folder / "inside");
    Status d = SaveDocument("x").WriteAtomic(folder);
    ASSERT_FALSE(d);
    EXPECT_NE(d.error().find(folder.string()), std::string::npos) << d.error();
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    // The failed write must clean up its own temporary file.
    EXPECT_FALSE(fs::exists(folder.string() + ".tmp"));

    // Nor when a folder cannot be made.
    Status f = SaveKey(broken / "under" / "file.txt", "k", "int32", 1);
    // The parent path runs through broken.txt, a regular file, so no folder can be made under it.
    ASSERT_FALSE(f);
    EXPECT_NE(f.error().find("file.txt"), std::string::npos) << f.error();
}

}  // namespace
