/*
 * Checks how SheetAsset turns CSV files into typed rows and how it replaces them with copies
 * pulled over HTTP. Each fixture test writes sheets into its own temporary directory, reads them
 * through a row type's Bind, and compares the rows, the read status and the captured log. The pull
 * tests add a loopback server on its own thread; a pull ends only when the test thread calls Poll,
 * which runs the completion. A pull counts as a whole: if one sheet fails, the rows read before it
 * stay in use.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "support/TempDir.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/sheets/SheetAsset.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The defaults are values the sheets here don't contain in those columns, so a field that kept its
// default can be told from one filled by a cell. Bind pairs a column name with a member, which is
// why column order in the file doesn't matter.
struct PriceRow {
    int Index = -1;
    int ShieldPrice = -1;
    float Scale = 0.5f;
    std::string Label = "none";
    static void Bind(SheetBinder<PriceRow>& b) {
        b.Int("Index", &PriceRow::Index);
        b.Int("ShieldPrice", &PriceRow::ShieldPrice);
        b.Float("Scale", &PriceRow::Scale);
        b.String("Label", &PriceRow::Label);
    }
};

// Has just two columns, so a short sheet can fill it completely and read without any warning.
struct LevelRow {
    int Level = 0;
    int Max_iPopulationExp = 0;
    static void Bind(SheetBinder<LevelRow>& b) {
        b.Int("Level", &LevelRow::Level);
        b.Int("Max_iPopulationExp", &LevelRow::Max_iPopulationExp);
    }
};

class SheetAssetTest : public ::testing::Test {
protected:
    fs::path dir;
    SheetAsset asset;

    void SetUp() override {
        dir = MakeTempDir("parrox-sheets");
        ASSERT_FALSE(dir.empty());
        asset.Init(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode keeps the line endings exactly as the test wrote them on every platform. The
    // temporary stream closes at the end of the statement, so the file is complete before a Read
    // follows.
    void WriteSheet(const std::string& name, const std::string& csv) {
        std::ofstream(dir / (name + ".csv"), std::ios::binary) << csv;
    }
};

TEST_F(SheetAssetTest, FillsRowsByColumnNameInRowOrder) {
    // Columns in another order than the fields, plus one no field asks for.
    WriteSheet("Economy Data",
               "\xEF\xBB\xBF" "Label,Unused,ShieldPrice,Index,Scale\r\n"
               "\"Gold, shiny\",x,100,0,1.5\r\n"
               "木盾,y,250,1,2\r\n"
               "short,z,300\r\n");
    // The third data row has three cells, which reach Label, Unused and ShieldPrice; Index and
    // Scale lie beyond its end.
    auto rows = asset.Read<PriceRow>("Economy Data");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Label, "Gold, shiny");
    EXPECT_EQ(rows[0].ShieldPrice, 100);
    EXPECT_EQ(rows[0].Index, 0);
    EXPECT_FLOAT_EQ(rows[0].Scale, 1.5f);
    EXPECT_EQ(rows[1].Label, "木盾");
    EXPECT_EQ(rows[1].Index, 1);
    EXPECT_EQ(rows[1].ShieldPrice, 250);
    // A row cut short keeps the defaults of the cells it lacks.
    EXPECT_EQ(rows[2].ShieldPrice, 300);
    EXPECT_EQ(rows[2].Index, -1);
    EXPECT_FLOAT_EQ(rows[2].Scale, 0.5f);

    // A second read gives fresh rows again.
    EXPECT_EQ(asset.Read<PriceRow>("Economy Data").size(), 3u);
}

TEST_F(SheetAssetTest, MissingSheetGivesNoRowsAndAnError) {
    LogCapture log;
    EXPECT_TRUE(asset.Read<PriceRow>("Castle Data_07").empty());
    EXPECT_EQ(log.Count(LogLevel::Error, {"Castle Data_07"}), 1);
}

TEST_F(SheetAssetTest, MissingColumnsAndBadCellsKeepDefaults) {
    // The six price cells are, in order: text, a number with blanks around it, empty, a signed
    // number, a fraction, and a number too large for a 32-bit int.
    WriteSheet("Prices", "Index,ShieldPrice\n1,abc\n2, 40 \n3,\n4,+7\n5,12.5\n6,99999999999\n");
    LogCapture log;
    auto rows = asset.Read<PriceRow>("Prices");
    ASSERT_EQ(rows.size(), 6u);
    std::vector<int> prices;
    for (const auto& r : rows) prices.push_back(r.ShieldPrice);
    // Blanks around a number and a leading plus are accepted. 12.5 is refused as a whole rather
    // than cut to 12, and the overflowing value doesn't wrap; both leave the default -1.
    EXPECT_THAT(prices, ElementsAre(-1, 40, -1, 7, -1, -1));
    EXPECT_EQ(rows[0].Index, 1);  // the good cell of a row with a bad one still counts
    EXPECT_EQ(rows[0].Label, "none");

    // Rows as the spreadsheet numbers them: the header is row 1.
    EXPECT_EQ(log.Count(LogLevel::Warning, {"Prices", "row 2", "ShieldPrice", "abc"}), 1);
    // 12.5 is in the fifth data row, and the header counts as row 1, so the warning says row 6.
    EXPECT_EQ(log.Count(LogLevel::Warning, {"Prices", "row 6", "ShieldPrice", "12.5"}), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"Prices", "row 7", "ShieldPrice"}), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"row 4"}), 0);  // empty cell: no value, no noise
    EXPECT_EQ(log.Count(LogLevel::Warning, {"Prices", "\"Label\""}), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"Prices", "\"Scale\""}), 1);

    // A cell's text goes into the log quoted, its control characters escaped.
    WriteSheet("Pulled", "Index,ShieldPrice\n1,\"9\n[info] forged\x1b[2J\"\n");
    asset.Read<PriceRow>("Pulled");
    // The line break inside the quoted cell must appear as a backslash and an n. Written raw, it
    // would start a new log line that looks like a genuine [info] entry.
    EXPECT_EQ(log.Count(LogLevel::Warning, {"Pulled", "row 2", "\"9\\n[info] forged\\x1B[2J\""}), 1);
    for (const auto& m : log.messages()) EXPECT_EQ(m.message.find('\x1b'), std::string::npos) << m.message;

    // Missing columns are told once per sheet, not on every read.
    asset.Read<PriceRow>("Prices");
    EXPECT_EQ(log.Count(LogLevel::Warning, {"Prices", "\"Label\""}), 1);
}

// A row left empty in the spreadsheet is no row: as a row of defaults it would add a
// population level of 0 experience, a free shield or a castle seat.
TEST_F(SheetAssetTest, BlankRowsAreSkippedAndToldByLine) {
    struct Case {
        const char* what;
        std::string csv;
        std::vector<int> levels;
        std::vector<size_t> blankLines;
    } cases[] = {
        {"commas only", "Level,Max_iPopulationExp\n1,100\n,\n2,250\n", {1, 2}, {3}},
        {"blanks and commas", "Level,Max_iPopulationExp\r\n1,100\r\n  ,\t \r\n , \r\n2,250\r\n", {1, 2}, {3, 4}},
        {"empty line inside", "Level,Max_iPopulationExp\n1,100\n\n2,250\n", {1, 2}, {3}},
        {"quoted empties", "Level,Max_iPopulationExp\n\"\",\"\"\n1,100\n", {1}, {2}},
        {"more commas than columns", "Level,Max_iPopulationExp\n1,100\n,,,,\n", {1}, {3}},
        {"after a quoted line break", "Level,Max_iPopulationExp,Note\n1,100,\"a\nb\"\n,,\n", {1}, {4}},
        {"one blank cell is not a blank row", "Level,Max_iPopulationExp\n,100\n", {0}, {}},
        {"blank trailing lines are no rows", "Level,Max_iPopulationExp\n1,100\n\n\n", {1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses the same sheet name, and a sheet once read is served from memory.
        // Without this call, the second case would still see the rows of the first.
        asset.Init(dir);  // forget the sheet read before
        WriteSheet("Population Data", c.csv);
        LogCapture log;
        SheetReadStatus status;
        auto rows = asset.Read<LevelRow>("Population Data", &status);
        std::vector<int> levels;
        for (const auto& r : rows) levels.push_back(r.Level);
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(status.blankRows, static_cast<int>(c.blankLines.size()));
        // A skipped blank row is enough to make the status not clean, even though all other rows
        // were read in full.
        EXPECT_EQ(status.clean(), c.blankLines.empty());
        EXPECT_EQ(log.Count(LogLevel::Warning, {"blank"}), static_cast<int>(c.blankLines.size()));
        for (size_t line : c.blankLines)
            EXPECT_EQ(log.Count(LogLevel::Warning, {"\"Population Data\"", "line " + std::to_string(line) + " "}), 1)
                << "line " << line;
    }
}

TEST_F(SheetAssetTest, ReadStatusTellsWhatWentWrong) {
    WriteSheet("Prices", "Index,ShieldPrice\n1,abc\n2,x\n");
    SheetReadStatus status;
    asset.Read<PriceRow>("Prices", &status);
    EXPECT_TRUE(status.found);
    EXPECT_EQ(status.missingColumns, 2);  // Scale, Label
    EXPECT_EQ(status.badCells, 2);
    EXPECT_FALSE(status.clean());

    // The same status object is passed to all three reads. Each read must overwrite what the last
    // one left, or the missing columns and bad cells of "Prices" would still spoil the final check
    // for "Levels".
    asset.Read<PriceRow>("Nowhere", &status);
    EXPECT_FALSE(status.found);
    EXPECT_FALSE(status.clean());

    WriteSheet("Levels", "Level,Max_iPopulationExp\n1,100\n");
    asset.Read<LevelRow>("Levels", &status);
    EXPECT_TRUE(status.clean());
}

TEST_F(SheetAssetTest, BrokenFileIsAnErrorNamingTheFile) {
    WriteSheet("Occupy Data", "Index\n\"1\n");
    LogCapture log;
    EXPECT_TRUE(asset.Read<PriceRow>("Occupy Data").empty());
    EXPECT_EQ(log.Count(LogLevel::Error, {"Occupy Data.csv", "line 2"}), 1);
}

TEST_F(SheetAssetTest, ASheetTooBigToBeADesignTableIsRefusedNamingTheFile) {
    // The text is one cell of 17 MiB under a valid header. Its CSV syntax is sound, so size is the
    // only reason to refuse it.
    WriteSheet("Occupy Data", "Index\n" + std::string(17u << 20, '1') + "\n");
    LogCapture log;
    EXPECT_TRUE(asset.Read<PriceRow>("Occupy Data").empty());
    EXPECT_EQ(log.Count(LogLevel::Error, {"Occupy Data.csv", "too big"}), 1);
}

TEST(SheetUrlTest, PercentEncodesTheSheetName) {
    // The base address may end in a slash or not; either way exactly one slash precedes the name.
    EXPECT_EQ(SheetAsset::SheetUrl("http://h:1/sheet", "Castle Data_00"), "http://h:1/sheet/Castle%20Data_00.csv");
    // A slash in the name becomes %2F and so adds no path segment. Tilde, dot and hyphen stay as
    // they are.
    EXPECT_EQ(SheetAsset::SheetUrl("http://h/", "a/b?c&d#e+f~g.h-i"), "http://h/a%2Fb%3Fc%26d%23e%2Bf~g.h-i.csv");
    // Text outside ASCII is encoded byte by byte: this character is three bytes in UTF-8 and gives
    // three escapes.
    EXPECT_EQ(SheetAsset::SheetUrl("http://h", "城"), "http://h/%E5%9F%8E.csv");
}

// A sheet server on loopback serving CSV texts by sheet name.
class SheetServer {
public:
    // Keyed by the plain, unencoded name. The handler reads it on a server thread, so fill it
    // before starting a pull.
    std::map<std::string, std::string> sheets;
    std::vector<std::string> targets;  // raw request targets, as sent

    SheetServer() {
        // The pattern is matched against the decoded path, so the captured name has real spaces
        // and finds its key in the map, while the target keeps the %20 that was sent.
        m_server.Get(R"(/sheet/(.*)\.csv)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            targets.push_back(req.target);
            auto it = sheets.find(req.matches[1]);
            if (it == sheets.end()) {
                res.status = 404;
                res.set_content("no such sheet", "text/plain");
                return;
            }
            res.set_content(it->second, "text/csv");
        });
        // Binding comes before the thread starts, so the port is already known when the
        // constructor returns and Url() is valid at once.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop() before the accept loop has started would be lost and the join would hang.
        for (int i = 0; i < 5000 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stopping makes the listen call return so that the join can finish. Destroying a thread that
    // is still joinable would terminate the program.
    ~SheetServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/sheet"; }
    // Returns a copy made under the lock, because the handler may append from a server thread.
    std::vector<std::string> Targets() {
        std::lock_guard lock(m_mutex);
        return targets;
    }

private:
    httplib::Server m_server;
    std::mutex m_mutex;
    int m_port = 0;
    std::thread m_thread;
};

class SheetPullTest : public SheetAssetTest {
protected:
    // Polls as the game loop would until the completion has run (bounded, so a fault cannot hang).
    // An empty url pulls from the "sheets.server_url" setting.
    std::optional<bool> PullAndWait(const std::string& url, std::vector<std::string> names) {
        std::optional<bool> result;
        std::thread::id ranOn;
        auto done = [&](bool ok) {
            result = ok;
            ranOn = std::this_thread::get_id();
        };
        if (url.empty())
            asset.Pull(std::move(names), done);
        else
            asset.Pull(url, std::move(names), done);
        for (int i = 0; i < 3000 && !result; ++i) {
            asset.Poll();
            if (!result) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (result) {
            // The completion must run inside Poll on the calling thread, not on a network thread,
            // so callers need no locking of their own.
            EXPECT_EQ(ranOn, std::this_thread::get_id());
        }
        EXPECT_FALSE(asset.IsPulling());
        return result;
    }
    // The values 10 and 100 differ from everything the servers offer, so a result shows which copy
    // it came from.
    void WriteCachedCopies() {
        WriteSheet("Population Data", "Level,Max_iPopulationExp\n1,10\n");
        WriteSheet("Castle Data_00", "Level,Max_iPopulationExp\n1,100\n");
    }
    static std::vector<int> Exp(const std::vector<LevelRow>& rows) {
        std::vector<int> v;
        for (const auto& r : rows) v.push_back(r.Max_iPopulationExp);
        return v;
    }
};

TEST_F(SheetPullTest, PulledCopyReplacesTheCachedOneInMemory) {
    WriteCachedCopies();
    // Reading first puts the sheet in memory, so the later check proves that a pull replaces rows
    // already loaded and not merely those still unread.
    EXPECT_THAT(Exp(asset.Read<LevelRow>("Population Data")), ElementsAre(10));  // cached copy read first

    SheetServer server;
    server.sheets["Population Data"] = "Level,Max_iPopulationExp\r\n1,15\r\n2,30\r\n";
    server.sheets["Castle Data_00"] = "\xEF\xBB\xBFLevel,Max_iPopulationExp\n1,200\n";
    EXPECT_EQ(PullAndWait(server.Url(), {"Population Data", "Castle Data_00"}), std::optional<bool>(true));

    EXPECT_THAT(Exp(asset.Read<LevelRow>("Population Data")), ElementsAre(15, 30));
    EXPECT_THAT(Exp(asset.Read<LevelRow>("Castle Data_00")), ElementsAre(200));
    // Requests arrive in the order the names were given, with spaces percent-encoded.
    EXPECT_THAT(server.Targets(), ElementsAre("/sheet/Population%20Data.csv", "/sheet/Castle%20Data_00.csv"));
    // The files on disk are not rewritten.
    std::ifstream in(dir / "Population Data.csv");
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(second, "1,10");
}

TEST_F(SheetPullTest, FailedPullKeepsEveryCachedSheet) {
    WriteCachedCopies();
    SheetServer server;
    // The first sheet arrives, the second does not: nothing of the pull is used.
    server.sheets["Population Data"] = "Level,Max_iPopulationExp\n1,15\n";
    server.sheets["Broken"] = "Level\n\"1\n";
    server.sheets["Empty"] = "";
    // Three ways for the second sheet to fail: the server answers 404, the text has an unclosed
    // quote, or the body is empty. An empty text parses without error, as the parser tests show,
    // yet a pull must still refuse it.
    for (const char* second : {"Castle Data_00", "Broken", "Empty"}) {
        LogCapture log;
        EXPECT_EQ(PullAndWait(server.Url(), {"Population Data", second}), std::optional<bool>(false)) << second;
        EXPECT_EQ(log.Count(LogLevel::Warning, {second}), 1) << second;
        // The server did deliver 15 for this sheet, so seeing 10 proves that the sheet which
        // arrived was dropped as well.
        EXPECT_THAT(Exp(asset.Read<LevelRow>("Population Data")), ElementsAre(10)) << second;
        EXPECT_THAT(Exp(asset.Read<LevelRow>("Castle Data_00")), ElementsAre(100)) << second;
    }
}

TEST_F(SheetPullTest, RefusedConnectionOrNoAddressReportsFalse) {
    WriteCachedCopies();
    std::string deadUrl;
    {
        SheetServer gone;  // a port that was just free and is closed again
        deadUrl = gone.Url();
    }
    EXPECT_EQ(PullAndWait(deadUrl, {"Population Data"}), std::optional<bool>(false));
    EXPECT_THAT(Exp(asset.Read<LevelRow>("Population Data")), ElementsAre(10));

    // The setting is empty unless a deployment sets it.
    Settings::Clear();
    // With neither an address argument nor a setting there is nowhere to connect, yet the
    // completion must still run and report false.
    EXPECT_EQ(PullAndWait("", {"Population Data"}), std::optional<bool>(false));
}

TEST_F(SheetPullTest, ServerAddressComesFromTheSetting) {
    WriteCachedCopies();
    SheetServer server;
    server.sheets["Population Data"] = "Level,Max_iPopulationExp\n1,77\n";
    // The added slash checks that a setting ending in one works. If it were doubled in the
    // request, the captured name would start with a slash and the server would answer 404.
    Settings::SetString("sheets.server_url", server.Url() + "/");
    std::optional<bool> result = PullAndWait("", {"Population Data"});
    // Settings are shared by the whole process, so this is cleared before the checks to keep the
    // address from reaching other tests.
    Settings::Clear();
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_THAT(Exp(asset.Read<LevelRow>("Population Data")), ElementsAre(77));
}

}  // namespace

namespace {

// The net drops what is in flight when the engine resets: the pull must end as a failure,
// not stay pulling for ever.
TEST_F(SheetPullTest, EngineResetDuringAPullFailsIt) {
    WriteCachedCopies();
    SheetServer server;
    server.sheets["Population Data"] = "Level,Max_iPopulationExp\n1,15\n";
    std::optional<bool> result;
    asset.Pull(server.Url(), {"Population Data"}, [&](bool ok) { result = ok; });
    Engine::Reset();
    // Capture starts after the reset, so the one warning counted below must come from Poll. The
    // loop needs no sleep, as the failure doesn't wait for the network.
    LogCapture log;
    for (int i = 0; i < 100 && !result; ++i) asset.Poll();
    EXPECT_EQ(result, std::optional<bool>(false));
    EXPECT_FALSE(asset.IsPulling());
    EXPECT_EQ(log.Count(LogLevel::Warning, {"reset"}), 1);
    EXPECT_THAT(Exp(asset.Read<LevelRow>("Population Data")), ElementsAre(10));
}

TEST_F(SheetPullTest, AssetDestroyedDuringAPullNeverHearsIt) {
    SheetServer server;
    server.sheets["Population Data"] = "Level,Max_iPopulationExp\n1,15\n";
    // Declared outside the inner block because the completion holds a reference to it and the
    // request outlives the asset.
    int calls = 0;
    {
        SheetAsset doomed;
        doomed.Init(dir);
        doomed.Pull(server.Url(), {"Population Data"}, [&](bool) { ++calls; });
    }
    // Waiting until the net has finished gives a late answer its chance to arrive; checking the
    // count straight away would prove nothing.
    EXPECT_TRUE(Net::WaitAll(5));
    EXPECT_EQ(calls, 0);
}

}  // namespace
