/*
 * Steps the engine through frames with a DataManager in place and checks which tables it then
 * holds and what it logged, for the shipped sheets, for small CSV files written here and for a web
 * pull that fails. A test sets up the source first (folder, server address, online flag), because
 * the read starts in a frame and takes what it finds then. The manager and the address setting
 * outlive a single test, so the fixture resets them on both sides.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <thread>

#include "GameTestFixture.h"
#include "core/DataManager.h"
#include "platform/base/Settings.h"

namespace {

class DataManagerTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        ResetManagers<DataManager>();
        // The address is a setting shared by the whole process and two tests overwrite it, so the
        // value found here is put back in TearDown.
        m_oldServer = Settings::GetString("sheets.server_url", "");
    }
    void TearDown() override {
        Settings::SetString("sheets.server_url", m_oldServer);
        ResetManagers<DataManager>();
        GameTestFixture::TearDown();
    }

    // Looked up anew on each call, so code after a ResetManagers does not go on with a reference
    // taken before it.
    static DataManager& Data() { return *Singleton<DataManager>::getInstance(); }

    // A small cached spreadsheet: each castle seat s prices level l at s * 1000 + l.
    std::filesystem::path WriteFixtureSheets() {
        std::filesystem::path dir = m_dataDir / "sheets";
        std::filesystem::create_directories(dir);
        // The stream is a temporary: the file is flushed and closed when the statement ends,
        // before a frame can read it.
        auto write = [&](const std::string& name, const std::string& text) {
            std::ofstream(dir / (name + ".csv")) << text;
        };
        // No RequirePopLevel column.
        write("Occupy Data",
              "Index,Max_iCastleLandLevel,Tax_iDefault,Tax_iPerCastleLevel,Tax_iPerCastleLandLevel\n"
              "0,5,10,2,1\n1,6,20,3,2\n");
        write("Population Data", "Level,Max_iPopulationExp\n1,100\n2,250\n");
        write("Economy Data", "Index,ShieldPrice\n0,0\n1,500\n");
        // Seat s gets s + 1 rows, so seats differ in length as well as in price and a swapped
        // order shows. Seat 2 holds levels 1 to 3, priced 2001, 2002 and 2003.
        for (int s = 0; s < 4; ++s) {
            std::string text = "Level,Price_iCastle,PopReward_iCastle,PopReward_iCastleLand\n";
            for (int l = 1; l <= s + 1; ++l)
                text += std::to_string(l) + "," + std::to_string(s * 1000 + l) + ",5,3\n";
            write("Castle Data_0" + std::to_string(s), text);
        }
        return dir;
    }

    // Runs frames until the tables are read; the pull answers on its own thread, so
    // frames are spaced in real time (bounded, so a fault cannot hang the suite).
    static bool RunUntilPulled() {
        // 2000 rounds with 5 ms of sleep give a pull at least 10 seconds before the loop gives up.
        // The result is then false, which the callers assert on.
        for (int i = 0; i < 2000 && !Data().IsPulled(); ++i) {
            Engine::Frame(1.0f / 60);
            if (!Data().IsPulled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Data().IsPulled();
    }

    std::string m_oldServer;
};

// Sets neither folder nor address, so the manager works with its defaults: empty before the first
// frame, filled by the end of it.
TEST_F(DataManagerTest, ShippedSheetsAreReadyAfterTheFirstFrame) {
    DataManager& data = Data();
    EXPECT_FALSE(data.IsPulled());
    EXPECT_TRUE(data.CastleDOBs().empty());

    LogCapture log;
    Engine::Frame(1.0f / 60);
    ASSERT_TRUE(data.IsPulled());
    EXPECT_TRUE(log.Has(LogLevel::Log, "Trying To Pull Data"));
    EXPECT_TRUE(log.Has(LogLevel::Log, "Pull data is successful"));
    // Every shipped sheet and column is there.
    for (const auto& m : log.messages()) EXPECT_EQ(m.level, LogLevel::Log) << m.message;

    // The contents of the shipped tables are left open so that they can be edited; the number of
    // castle seats is fixed at four.
    EXPECT_FALSE(data.OccupyDOBs().empty());
    EXPECT_FALSE(data.PopulationDOBs().empty());
    EXPECT_FALSE(data.EconomyDOBs().empty());
    ASSERT_EQ(data.CastleDOBs().size(), 4u);
    for (const auto& seat : data.CastleDOBs()) EXPECT_FALSE(seat.empty());

    Engine::RunFrames(3);  // read once per process
    EXPECT_EQ(data.CastleDOBs().size(), 4u);
}

TEST_F(DataManagerTest, CastleSheetsInSeatOrderAndMissingColumnKeepsDefault) {
    // Has to come before the first frame, since that frame does the reading.
    Data().m_dataAssetFolder = WriteFixtureSheets();
    LogCapture log;
    Engine::Frame(1.0f / 60);
    ASSERT_TRUE(Data().IsPulled());

    const auto& castles = Data().CastleDOBs();
    ASSERT_EQ(castles.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        ASSERT_EQ(castles[s].size(), static_cast<size_t>(s + 1)) << "seat " << s;
        // The last row carries both the seat and the level: for seat 3 it is level 4 at price
        // 3004.
        EXPECT_EQ(castles[s].back().Level, s + 1);
        EXPECT_EQ(castles[s].back().Price_iCastle, s * 1000 + s + 1);
        EXPECT_EQ(castles[s].back().PopReward_iCastleLand, 3);
    }

    const auto& occupy = Data().OccupyDOBs();
    ASSERT_EQ(occupy.size(), 2u);
    EXPECT_EQ(occupy[1].Index, 1);
    EXPECT_EQ(occupy[1].Tax_iDefault, 20);
    EXPECT_EQ(occupy[1].Tax_iPerCastleLandLevel, 2);
    // The sheet has no such column, so the field keeps 0 while its neighbours are filled from the
    // row "1,6,20,3,2". The log names the column and withholds the success line, although the
    // tables are usable.
    EXPECT_EQ(occupy[1].RequirePopLevel, 0);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "RequirePopLevel"));
    EXPECT_FALSE(log.HasContaining(LogLevel::Log, "successful"));
    ASSERT_EQ(Data().EconomyDOBs().size(), 2u);
    EXPECT_EQ(Data().EconomyDOBs()[1].ShieldPrice, 500);
    ASSERT_EQ(Data().PopulationDOBs().size(), 2u);
    EXPECT_EQ(Data().PopulationDOBs()[1].Max_iPopulationExp, 250);
}

TEST_F(DataManagerTest, FailedPullUsesTheCachedSheets) {
    Settings::SetString("sheets.server_url", "http://127.0.0.1:1/sheet");  // nobody listens there
    Data().m_dataAssetFolder = WriteFixtureSheets();
    // Folder, address and flag are all in place before the first frame, so the pull is tried first
    // and the files are there to fall back on.
    Data().m_bDebugOnlineSheet = true;

    LogCapture log;
    // The refusal arrives from another thread after an unknown number of frames, so the test waits
    // for the state and not for a fixed count.
    ASSERT_TRUE(RunUntilPulled());
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Failed to Pull data. Use Cached data"));
    EXPECT_FALSE(log.HasContaining(LogLevel::Log, "successful"));  // the pull was not
    ASSERT_EQ(Data().EconomyDOBs().size(), 2u);
    EXPECT_EQ(Data().EconomyDOBs()[1].ShieldPrice, 500);
    EXPECT_EQ(Data().CastleDOBs().size(), 4u);
}

TEST_F(DataManagerTest, TablesWaitForThePullToAnswer) {
    // A server that takes the connection and never answers, until it goes away.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The port stays 0 from the zero initialisation, which lets the system choose a free one;
    // getsockname below writes the chosen port back into addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
    // Listening is enough for a client to connect: the system completes the handshake into the
    // backlog, and with no accept the request simply goes unanswered.
    ASSERT_EQ(listen(fd, 4), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    Settings::SetString("sheets.server_url", "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/sheet");

    Data().m_dataAssetFolder = WriteFixtureSheets();
    Data().m_bDebugOnlineSheet = true;
    LogCapture log;
    // Ten frames spread over at least 50 ms of real time, so the pull thread has had a chance to
    // connect.
    for (int i = 0; i < 10; ++i) {
        Engine::Frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // While the answer is open the cached sheets must not be read early: the tables stay empty and
    // the manager does not report itself ready.
    EXPECT_FALSE(Data().IsPulled());
    EXPECT_TRUE(Data().EconomyDOBs().empty());

    close(fd);  // the waiting connection is reset
    // Closing the socket turns the wait into a failure, and from there it goes as in
    // FailedPullUsesTheCachedSheets.
    ASSERT_TRUE(RunUntilPulled());
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Failed to Pull data. Use Cached data"));
    ASSERT_EQ(Data().EconomyDOBs().size(), 2u);
    EXPECT_EQ(Data().EconomyDOBs()[1].ShieldPrice, 500);
}

// The last line of a read tells how it went, at the level it deserves: success only
// when every sheet came whole.
TEST_F(DataManagerTest, LogSaysWhatFailedAndSuccessOnlyWhenAllDid) {
    // Has the RequirePopLevel column that WriteFixtureSheets leaves out. A case that wants a
    // faultless occupy sheet rewrites it with this header; the others keep that defect.
    const std::string header =
        "Index,Max_iCastleLandLevel,Tax_iDefault,Tax_iPerCastleLevel,Tax_iPerCastleLandLevel,RequirePopLevel\n";
    struct Case {
        const char* what;
        // Changes the freshly written folder before the read; the fields after it give the level
        // of the last log line and the texts it must contain, in whatever order.
        std::function<void(const std::filesystem::path&)> spoil;
        LogLevel level;
        std::vector<std::string> parts;  // of the last line
    } cases[] = {
        {"all whole", [&](const auto& dir) { std::ofstream(dir / "Occupy Data.csv") << header << "0,5,10,2,1,1\n"; },
         LogLevel::Log, {"Pull data is successful"}},
        {"sheets missing",
         [](const auto& dir) {
             // The occupy sheet still lacks its column here, so one closing line has to report
             // both kinds of fault, at the more severe level.
             std::filesystem::remove(dir / "Economy Data.csv");
             std::filesystem::remove(dir / "Castle Data_02.csv");
         },
         LogLevel::Error, {"missing", "\"Economy Data\"", "\"Castle Data_02\"", "\"Occupy Data\""}},
        {"a column missing", [](const auto&) {}, LogLevel::Warning, {"problems", "\"Occupy Data\""}},
        {"a blank row",
         [&](const auto& dir) {
             // Mends the occupy sheet, so the blank row in the population sheet is the one fault
             // left to report.
             std::ofstream(dir / "Occupy Data.csv") << header << "0,5,10,2,1,1\n";
             std::ofstream(dir / "Population Data.csv") << "Level,Max_iPopulationExp\n1,100\n,\n2,250\n";
         },
         LogLevel::Warning, {"problems", "\"Population Data\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A manager reads once, so each case needs a new one and a reset engine, and the folder is
        // emptied so that nothing from the case before is read.
        ResetManagers<DataManager>();
        Engine::Reset();
        std::filesystem::remove_all(m_dataDir / "sheets");
        std::filesystem::path dir = WriteFixtureSheets();
        c.spoil(dir);
        Data().m_dataAssetFolder = dir;
        LogCapture log;
        Engine::Frame(1.0f / 60);
        ASSERT_TRUE(Data().IsPulled());  // the territory goes on with what there is
        ASSERT_FALSE(log.messages().empty());
        const LogMessage& last = log.messages().back();
        EXPECT_EQ(last.level, c.level) << last.message;
        for (const auto& part : c.parts) EXPECT_NE(last.message.find(part), std::string::npos) << last.message;
        if (c.level != LogLevel::Log) {
            for (const auto& m : log.messages())
                EXPECT_EQ(m.message.find("successful"), std::string::npos) << m.message;
        }
        // Holds even with "Castle Data_02" removed: a missing sheet still leaves its seat in the
        // list.
        EXPECT_EQ(Data().CastleDOBs().size(), 4u);
    }
}

// A blank row in the population sheet would be a level of 0 experience: the level
// computed from the experience would run ahead.
TEST_F(DataManagerTest, BlankRowsAreNoDesignRows) {
    std::filesystem::path dir = WriteFixtureSheets();
    std::ofstream(dir / "Population Data.csv") << "Level,Max_iPopulationExp\n1,100\n , \n\n2,250\n,,\n";
    Data().m_dataAssetFolder = dir;
    LogCapture log;
    Engine::Frame(1.0f / 60);
    ASSERT_TRUE(Data().IsPulled());
    const auto& pop = Data().PopulationDOBs();
    // A blank row taken as data would make this larger than 2 and push the 250 away from index 1.
    ASSERT_EQ(pop.size(), 2u);
    EXPECT_EQ(pop[0].Max_iPopulationExp, 100);
    EXPECT_EQ(pop[1].Max_iPopulationExp, 250);
    for (int line : {3, 4, 6})
        EXPECT_EQ(log.Count(LogLevel::Warning, {"Population Data", "line " + std::to_string(line) + " ", "blank"}), 1)
            << line;
}

}  // namespace
