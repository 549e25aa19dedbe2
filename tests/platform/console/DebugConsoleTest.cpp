// The debug console: the log it keeps, one console a process, and its viewer (filters,
// following the end, a tapped line shown whole), drawn for a look.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/console/DebugConsole.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

namespace {

// Each test starts from a reset engine with scenes A and B registered and A loaded, an empty log
// and all three levels shown, so neither lines nor filter settings carry over from one test to the
// next. The helpers look up parts of the viewer by their path below the DebugConsole object and
// drive it with fed pointer input. What a test checks is therefore what a tap on the real buttons
// and rows leads to.
class DebugConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Input::Reset();
        SceneManager::ClearRegistry();
        SceneManager::RegisterScene("A", [](Scene& s) { s.CreateRoot("A"); });
        SceneManager::RegisterScene("B", [](Scene& s) { s.CreateRoot("B"); });
        // The registry was emptied above, so both names must be registered before this load.
        ASSERT_NE(SceneManager::LoadScene("A"), nullptr);
        // The log test never calls Init, so collecting has to start here. Clearing after it drops
        // whatever the setup itself has logged, which would upset the exact line counts.
        DebugConsole::KeepLog();
        DebugConsole::ClearLines();
        for (LogLevel l : {LogLevel::Log, LogLevel::Warning, LogLevel::Error}) DebugConsole::SetLevelShown(l, true);
    }
    void TearDown() override {
        Engine::Reset();
        Input::Reset();
        SceneManager::ClearRegistry();
        DebugConsole::ClearLines();
    }
    // Press and release go into two frames of their own, so the UI meets the down edge first and
    // the up edge a frame later. BeginFrame has to come before the feeds: it wipes the edges of
    // the last frame and would wipe fresh ones too.
    static void Tap(Vector2 p) {
        for (bool down : {true, false}) {
            Input::BeginFrame();
            Input::FeedPointerPosition(p);
            Input::FeedMouseButton(0, down);
            Engine::Frame(1 / 60.0f);
        }
    }
    // The path is relative to the console's root, such as "Panel/List". Null means that the
    // console or the element does not exist, and callers have to check for it.
    static RectTransform* Find(const std::string& path) {
        GameObject* root = GameObject::Find("DebugConsole");
        Transform* t = root ? root->transform().Find(path) : nullptr;
        return t ? t->gameObject().GetComponent<RectTransform>() : nullptr;
    }
    // A missing element gives (-1, -1) instead of a null access, so the failure shows up in the
    // expectation that follows the tap.
    static Vector2 Center(const std::string& path) {
        RectTransform* rt = Find(path);
        if (!rt) return {-1, -1};
        Rect r = rt->WorldRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    static ScrollList* List() {
        RectTransform* rt = Find("Panel/List");
        return rt ? rt->GetComponent<ScrollList>() : nullptr;
    }
    static std::string DetailText() {
        RectTransform* rt = Find("Panel/Detail/Text");
        return rt ? rt->GetComponent<Text>()->text : "";
    }
    // The texts of the rows in view, top first.
    static std::vector<std::string> RowTexts() {
        std::vector<std::pair<int, std::string>> rows;
        // A cell with a negative index shows no row at the moment and is left out.
        for (auto [cell, index] : List()->Cells())
            if (index >= 0) rows.emplace_back(index, cell->GetComponentInChildren<Text>(true)->text);
        // Pairs sort by index first, so the rows come out in list order whatever order the cells
        // were in.
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> out;
        for (auto& r : rows) out.push_back(r.second);
        return out;
    }
};

TEST_F(DebugConsoleTest, KeepsTheNewestLinesOfEveryThreadWithTheirLevels) {
    Log::Info("first {}", 1);
    Log::Warning("careful");
    // Joined at once, so the worker's line is in the log before the next one is written and the
    // order stays fixed.
    std::thread([] { Log::Error("from a worker"); }).join();
    Log::Write(LogLevel::Error, "with context", "Player.cpp:42");
    auto lines = DebugConsole::Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].message, "first 1");
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[2].message, "from a worker");
    EXPECT_EQ(lines[3].context, "Player.cpp:42");
    EXPECT_LT(lines[0].seq, lines[3].seq);
    EXPECT_EQ(lines[0].time.size(), 8u);  // HH:mm:ss
    EXPECT_EQ(DebugConsole::Count(LogLevel::Error), 2);
    // A runaway message is kept cut, whole characters only.
    Log::Info("{}", "骑" + std::string(20000, 'x'));
    const std::string kept = DebugConsole::Lines().back().message;
    // The limit is 4096 bytes plus the ellipsis, which takes 3 bytes in UTF-8. The leading
    // character takes 3 as well, hence the 3-byte pieces compared below.
    EXPECT_LE(kept.size(), 4096u + 3);
    EXPECT_EQ(kept.substr(0, 3), "骑");
    EXPECT_EQ(kept.substr(kept.size() - 3), "…");

    Log::SetConsoleLevel(LogLevel::Error);  // keep the test's own output short
    for (size_t i = 0; i < DebugConsole::kMaxLines + 100; ++i) Log::Info("line {}", i);
    Log::SetConsoleLevel(LogLevel::Log);
    lines = DebugConsole::Lines();
    ASSERT_EQ(lines.size(), DebugConsole::kMaxLines);
    EXPECT_EQ(lines.back().message, "line " + std::to_string(DebugConsole::kMaxLines + 99));
    EXPECT_EQ(lines.front().message, "line 100");
    // The counts follow the lines that are kept, not every line ever seen.
    EXPECT_EQ(DebugConsole::Count(LogLevel::Error), 0);
    EXPECT_EQ(DebugConsole::Count(LogLevel::Log), static_cast<int>(DebugConsole::kMaxLines));
}

TEST_F(DebugConsoleTest, OneConsoleAProcessThatSurvivesSceneLoads) {
    EXPECT_FALSE(DebugConsole::IsInitialized());
    EXPECT_TRUE(DebugConsole::Init());
    EXPECT_FALSE(DebugConsole::Init());
    Engine::RunFrames(1);
    SceneManager::LoadScene("B");
    Engine::RunFrames(2);
    EXPECT_TRUE(DebugConsole::IsInitialized());
    EXPECT_FALSE(DebugConsole::Init());
    int consoles = 0;
    for (GameObject* g : {GameObject::Find("DebugConsole")}) consoles += g != nullptr;
    EXPECT_EQ(consoles, 1);
    // An engine reset takes it; the next start makes a new one.
    Engine::Reset();
    EXPECT_FALSE(DebugConsole::IsInitialized());
    // Scene registrations outlive the engine reset, so A loads again without being registered
    // anew.
    ASSERT_NE(SceneManager::LoadScene("A"), nullptr);
    EXPECT_TRUE(DebugConsole::Init());
}

TEST_F(DebugConsoleTest, TheTriggerOpensTheViewerAndCloseShutsIt) {
    DebugConsole::Init();
    Engine::RunFrames(1);
    EXPECT_FALSE(DebugConsole::IsOpen());
    Tap(Center("Trigger"));
    EXPECT_TRUE(DebugConsole::IsOpen());
    Tap(Center("Panel/Close"));
    EXPECT_FALSE(DebugConsole::IsOpen());
}

TEST_F(DebugConsoleTest, TheFiltersHideLevelsAndTheListFollowsNewLines) {
    // Warnings come at 0, 10, 20 and 30 and errors at 0 and 20, which makes 46 lines. Init adds an
    // info line of its own, the 47th.
    for (int i = 0; i < 40; ++i) {
        Log::Info("info {}", i);
        if (i % 10 == 0) Log::Warning("warning {}", i);
        if (i % 20 == 0) Log::Error("error {}", i);
    }
    DebugConsole::Init();
    DebugConsole::Open();
    Engine::RunFrames(2);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->itemCount(), 40 + 4 + 2 + 1);  // and "Debug console started"
    EXPECT_NEAR(List()->scrollOffset(), List()->maxScroll(), 1);  // opened at the newest line

    Tap(Center("Panel/日志"));  // the info filter off
    EXPECT_FALSE(DebugConsole::LevelShown(LogLevel::Log));
    // 4 warnings and 2 errors are left; with the warnings off too, just the 2 errors.
    EXPECT_EQ(List()->itemCount(), 6);
    Tap(Center("Panel/警告"));
    EXPECT_EQ(List()->itemCount(), 2);
    auto rows = RowTexts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("error 0"), std::string::npos);

    Tap(Center("Panel/日志"));
    Tap(Center("Panel/警告"));
    EXPECT_EQ(List()->itemCount(), 47);
    // At the end the list follows new lines; scrolled up it stays where the reader is.
    Log::Info("newest");
    Engine::RunFrames(1);
    EXPECT_NEAR(List()->scrollOffset(), List()->maxScroll(), 1);
    EXPECT_NE(RowTexts().back().find("newest"), std::string::npos);
    List()->SetScrollOffset(0);
    Log::Info("even newer");
    Engine::RunFrames(1);
    EXPECT_EQ(List()->scrollOffset(), 0);

    // Clear empties the log itself and not just the view, so the count drops to 0 along with the
    // rows.
    Tap(Center("Panel/Clear"));
    EXPECT_EQ(List()->itemCount(), 0);
    EXPECT_EQ(DebugConsole::Count(LogLevel::Log), 0);
}

TEST_F(DebugConsoleTest, ATappedLineIsShownWholeWithItsContext) {
    std::string longLine = "Net: GET https://example.invalid/api/rank/query failed after 30 s: " + std::string(200, 'x');
    Log::Write(LogLevel::Error, longLine, "RankManager::QueryRank\nUIRankPannel::OnEnable");
    DebugConsole::Init();
    DebugConsole::Open();
    Engine::RunFrames(2);
    ASSERT_NE(List(), nullptr);
    // The viewer opens at its newest line. The error was logged before Init wrote its own line, so
    // it is row 0 and needs the list scrolled to the top.
    List()->SetScrollOffset(0);
    Engine::RunFrames(1);
    auto rows = RowTexts();
    ASSERT_FALSE(rows.empty());
    // One line a row, cut with an ellipsis.
    EXPECT_EQ(rows[0].find('\n'), std::string::npos);
    EXPECT_NE(rows[0].find("…"), std::string::npos);
    // This hint stands in the detail pane until a line is tapped, so the checks after the tap
    // cannot pass on text that was there before.
    EXPECT_EQ(DetailText(), "点按一行查看全文");
    RectTransform* list = Find("Panel/List");
    Rect r = list->WorldRect();
    // The rect's top edge is y + height, as y grows upwards. A row is 44 high, so 22 below the
    // edge is the middle of the first one.
    Tap({r.x + r.width / 2, r.y + r.height - 22});  // the top row
    EXPECT_NE(DetailText().find(longLine), std::string::npos);
    EXPECT_NE(DetailText().find("UIRankPannel::OnEnable"), std::string::npos);
}

TEST_F(DebugConsoleTest, TheViewerDrawsReadably) {
    Log::Info("Remote config: no server address set (remote_config.server_url); the service stays off");
    Log::Info("New settings loaded this session; update values accordingly.");
    // The braces would be read as placeholders in a format string, so the text goes in as an
    // argument.
    Log::Info("{}", R"({"init_sr_debugger":true,"rank_count":50})");
    Log::Warning("Sound: no clip named \"arrow_hit2\"");
    Log::Error("Crash reporter: the mail was not sent (connection refused); the 2 entries stay for the next start");
    Log::Info("排行榜: 骑士 第 3 名");
    Log::Write(LogLevel::Error, "Level file Stage_normal_0042.txt: key \"EnemyData\" is missing", "LevelDataMgr::Load");
    DebugConsole::Init();
    Engine::RunFrames(1);
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    ctx->Clear(Color(0.45f, 0.7f, 0.95f, 1));
    UI::DrawAll(*ctx);
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/console_closed.png").ok());

    DebugConsole::Open();
    Engine::RunFrames(1);
    {
        RectTransform* list = Find("Panel/List");
        Rect r = list->WorldRect();
        // 22 + 44 * 6 = 286 below the top edge is the middle of row index 6. That is the level
        // file error, the seventh line logged, whose context is looked for below.
        Tap({r.x + r.width / 2, r.y + r.height - 22 - 44 * 6});  // the seventh row
    }
    Engine::RunFrames(1);
    ctx->Clear(Color(0.45f, 0.7f, 0.95f, 1));
    UI::DrawAll(*ctx);
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/console_open.png").ok());
    EXPECT_NE(DetailText().find("LevelDataMgr::Load"), std::string::npos);
    // Every header label fits its button.
    for (const char* b : {"日志", "警告", "错误", "Clear", "Close"}) {
        SCOPED_TRACE(b);
        RectTransform* rt = Find(std::string("Panel/") + b + "/Label");
        ASSERT_NE(rt, nullptr);
        Text* t = rt->GetComponent<Text>();
        // Laid out at the label's own width, a text too long for it would wrap into a second line.
        // The check after it also wants more than 8 units to spare: a label 60 wide takes a text
        // of less than 52.
        auto lines = t->Layout(rt->WorldRect().width, t->fontSize);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_LT(lines[0].width, rt->WorldRect().width - 8);
    }
}

}  // namespace
