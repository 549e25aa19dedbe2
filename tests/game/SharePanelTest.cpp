// The share of a failed run against a real FTP server on loopback: the recording is saved,
// uploaded and shared with its public address; failures unlock the screen and say so; the
// kept address is shared again without a second upload.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

// OpenSSL's "UI" type would clash with the UI kit's namespace; these tests serve plain HTTP.
#undef CPPHTTPLIB_OPENSSL_SUPPORT
#include "platform/net/NetPeers.h"

#include "BuiltGameFixture.h"
#include "InputDriver.h"
#include "core/MasterManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/app/App.h"
#include "platform/base/Settings.h"
#include "platform/media/GifRecorder.h"
#include "platform/mobile/MobileKit.h"
#include "platform/net/Net.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/Widgets.h"
#include "screens/MasterUIManager.h"
#include "screens/MasterUIPanel.h"
#include "screens/SharePanel.h"
#include "services/Uploader.h"

using namespace nettest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr const char* kUser = "brintoimg";
constexpr const char* kPassword = "Qw3-Er4t-Ty5u";
constexpr const char* kImageBase = "http://img.example.test/gifs/";

class SharePanelTest : public BuiltGameFixture {
protected:
    fs::path ftpDir, ftpRoot;
    Peer peer;
    std::unique_ptr<RenderContext> ctx;
    SharePanel* panel = nullptr;
    MasterManager* master = nullptr;
    MasterUIManager* ui = nullptr;

    void SetUp() override {
        BuiltGameFixture::SetUp();
        Settings::Clear();
        Uploader::ResetForTests();
        Mobile::ClearSharedItems();
        Mobile::SetBrowserLaunch(Mobile::BrowserLaunch::Never);
        Settings::SetInt("mobile.share_seconds", 0);
        ftpDir = m_dataDir / "ftp";
        ftpRoot = ftpDir / "root";
        fs::create_directories(ftpRoot);
        ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        Engine::SetDrawHook([this] { App::DrawFrame(*ctx); });  // the recorder films drawn frames only
        Engine::SetTweenHook([](float s, float u) { Tweens::Update(s, u); });  // the panels fade in
    }
    void TearDown() override {
        Engine::SetDrawHook(nullptr);
        Net::CancelAll();
        peer.Stop();
        Uploader::ResetForTests();
        InputLock::SetLocked(false);
        Settings::Clear();
        BuiltGameFixture::TearDown();
    }
    void StartServer() {
        ASSERT_TRUE(peer.Start(ScriptDir() / "ftp_peer.py",
                               {"--root", ftpRoot.string(), "--out", (ftpDir / "events.jsonl").string(), "--user", kUser,
                                "--password", kPassword},
                               ftpDir / "ftp.log"))
            << peer.error;
        Settings::SetString("share.ftp_host", "ftp://127.0.0.1:" + std::to_string(peer.port) + "/");
        Settings::SetString("share.ftp_user", kUser);
        Settings::SetString("share.ftp_password", kPassword);
        Settings::SetString("share.image_base_url", kImageBase);
    }
    int Received() {
        std::istringstream in(ReadAll(ftpDir / "events.jsonl"));
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    // The master scene on its game-over panel after a second of filmed run.
    void ToGameOver(bool record = true) {
        ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
        ASSERT_TRUE(Engine::RunUntil([] { return Object::FindObjectOfType<MasterManager>() != nullptr; }, 60));
        Engine::RunFrames(2);
        master = Object::FindObjectOfType<MasterManager>();
        ui = Object::FindObjectOfType<MasterUIManager>();
        ASSERT_NE(master->GifRecorder(), nullptr);
        if (record) master->GifRecorder()->Record();
        Engine::RunFrames(60);
        ui->ChangePanel(MASTER_UI_PANEL::GAMEOVER);
        Engine::RunFrames(120);
        panel = Object::FindObjectOfType<SharePanel>();
        ASSERT_NE(panel, nullptr);
    }
    std::vector<std::string> DialogTexts() {
        std::vector<std::string> out;
        if (GameObject* root = GameObject::Find("MobileDialogs"))
            for (Text* t : root->GetComponentsInChildren<Text>()) out.push_back(t->text);
        return out;
    }
    void Click() {
        Transform* b = panel->transform().Find("ShareGifButton");
        ASSERT_NE(b, nullptr);
        b->gameObject().GetComponent<Button>()->onClick.Invoke();
    }
    bool RunUntil(const std::function<bool()>& done) {
        return Engine::RunUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return done();
            },
            20000);
    }
    std::vector<fs::path> Gifs() {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(m_dataDir / "gifs", ec)) out.push_back(e.path());
        return out;
    }
};

TEST_F(SharePanelTest, FirstClickUploadsThenSharesAndTheSecondSharesTheSameAddress) {
    StartServer();
    ToGameOver();
    ASSERT_GT(panel->gifPlayer->frameCount(), 0) << "the recording plays on the panel";
    EXPECT_FALSE(InputLock::locked());
    LogCapture log;
    Click();
    EXPECT_TRUE(InputLock::locked());
    ASSERT_TRUE(RunUntil([] { return !Mobile::SharedItems().empty(); }));
    EXPECT_FALSE(InputLock::locked());
    ASSERT_EQ(Gifs().size(), 1u);
    const std::string name = Gifs()[0].filename().string();
    EXPECT_EQ(Uploader::fileName(), name);
    EXPECT_EQ(ReadAll(ftpRoot / name), ReadAll(Gifs()[0])) << "the saved GIF arrived whole";
    const Mobile::ShareItem item = Mobile::SharedItems()[0];
    EXPECT_EQ(item.text, "通关失败了,快来帮帮我");
    EXPECT_EQ(item.url, std::string("http://img.example.test/gifs/") + name);
    ASSERT_TRUE(RunUntil([&] { return Mobile::IsDialogShown(); }));
    EXPECT_THAT(DialogTexts(), ::testing::Contains("分享成功"));
    EXPECT_THAT(ReadAll(Analytics::File()), HasSubstr("failed-gif"));
    for (const auto& line : log.messages()) EXPECT_THAT(line.message, Not(HasSubstr(kPassword)));
    Mobile::AnswerDialog(true);

    // Second click: the kept address at once, nothing saved or uploaded.
    Click();
    EXPECT_FALSE(InputLock::locked());
    ASSERT_EQ(Mobile::SharedItems().size(), 2u);
    EXPECT_EQ(Mobile::SharedItems()[1].url, item.url);
    Engine::RunFrames(30);
    EXPECT_EQ(Gifs().size(), 1u);
    EXPECT_EQ(Received(), 1);

    // The panel as the player sees it, the recording playing in its frame.
    ASSERT_TRUE(RunUntil([&] { return Mobile::IsDialogShown(); }));
    Mobile::AnswerDialog(true);
    Engine::RunFrames(10);
    App::DrawFrame(*ctx);
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/panel_share.png").ok());
}

TEST_F(SharePanelTest, WrongPasswordShowsTheFailureAndTheNextClickRetries) {
    StartServer();
    Settings::SetString("share.ftp_password", "not-it");
    ToGameOver();
    Click();
    ASSERT_TRUE(RunUntil([] { return !InputLock::locked(); }));
    EXPECT_FALSE(Mobile::IsDialogShown()) << "the dialog waits 0.1 s";
    ASSERT_TRUE(RunUntil([] { return Mobile::IsDialogShown(); }));
    EXPECT_THAT(DialogTexts(), ::testing::IsSupersetOf({"上传失败", "GIF上传失败请检查网络"}));
    EXPECT_TRUE(Mobile::SharedItems().empty());
    EXPECT_TRUE(panel->shareUrl.empty());
    Mobile::AnswerDialog(true);

    Settings::SetString("share.ftp_password", kPassword);
    Click();
    ASSERT_TRUE(RunUntil([] { return !Mobile::SharedItems().empty(); }));
    EXPECT_EQ(Received(), 1);
    EXPECT_EQ(Gifs().size(), 2u) << "each try saves its own file";
    EXPECT_FALSE(InputLock::locked());
}

TEST_F(SharePanelTest, ScreenIsUnlockedOnEveryEnd) {
    struct Case {
        const char* what;
        bool record;      // something to save
        bool ftpHost;     // uploads on
    } cases[] = {
        {"nothing recorded: the save fails at once", false, true},
        {"no FTP host: the upload is off", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::Clear();
        Settings::SetInt("mobile.share_seconds", 0);
        if (c.ftpHost) Settings::SetString("share.ftp_host", "ftp://127.0.0.1:1/");
        ToGameOver(c.record);
        Click();
        ASSERT_TRUE(RunUntil([] { return Mobile::IsDialogShown(); }));
        EXPECT_FALSE(InputLock::locked());
        EXPECT_FALSE(panel->busy());
        EXPECT_TRUE(Mobile::SharedItems().empty());
        Mobile::AnswerDialog(true);
    }
}

// Showing the recording locks and unlocks the screen in one step; a lock someone else
// holds then (a save of an earlier show, a video) must outlast it.
TEST_F(SharePanelTest, ShowingThePanelLeavesAnotherHoldersLockOn) {
    ToGameOver();
    panel->gameObject().SetActive(false);
    EXPECT_FALSE(InputLock::locked());
    InputLock::SetLocked(true);
    panel->gameObject().SetActive(true);
    EXPECT_TRUE(InputLock::locked());
    InputLock::SetLocked(false);
    panel->gameObject().SetActive(false);
    panel->gameObject().SetActive(true);
    EXPECT_FALSE(InputLock::locked());
}

TEST_F(SharePanelTest, UploadEndingAfterThePanelIsGoneIsDropped) {
    StartServer();
    ToGameOver();
    Click();
    ASSERT_TRUE(RunUntil([] { return Uploader::uploading(); }));
    Object::Destroy(panel->gameObject());
    LogCapture log;
    ASSERT_TRUE(RunUntil([] { return !Uploader::uploading(); }));
    Engine::RunFrames(30);
    EXPECT_FALSE(InputLock::locked()) << "the panel's lock went with it";
    EXPECT_TRUE(Mobile::SharedItems().empty());
    EXPECT_FALSE(Mobile::IsDialogShown());
    EXPECT_TRUE(log.HasContaining(LogLevel::Log, "after its panel went away"));
}

TEST_F(SharePanelTest, LaterRunsRecordingIsNotSharedWithTheEarlierAddress) {
    StartServer();
    ToGameOver();
    Click();
    ASSERT_TRUE(RunUntil([] { return !Mobile::SharedItems().empty(); }));
    ASSERT_FALSE(panel->shareUrl.empty());
    ASSERT_TRUE(RunUntil([&] { return Mobile::IsDialogShown(); }));
    Mobile::AnswerDialog(true);
    // Another failed run: the recorder paused after the first and records again.
    ui->ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
    Engine::RunFrames(200);
    master->GifRecorder()->Pause();
    master->GifRecorder()->Record();
    Engine::RunFrames(60);
    ui->ChangePanel(MASTER_UI_PANEL::GAMEOVER);
    Engine::RunFrames(200);
    EXPECT_TRUE(panel->shareUrl.empty());
    Click();
    ASSERT_TRUE(RunUntil([] { return Mobile::SharedItems().size() == 2; }));
    EXPECT_NE(Mobile::SharedItems()[1].url, Mobile::SharedItems()[0].url);
    EXPECT_EQ(Received(), 2);
}

// A tap on the share button as the player gives it, through the UI's input.
void TapShare(SharePanel& panel) {
    Transform* b = panel.transform().Find("ShareGifButton");
    ASSERT_NE(b, nullptr);
    testinput::Tap(testinput::Center(b->gameObject()));
}

// One share at a time, as the clear panel's: a double tap on a kept address opens one sheet,
// and a tap in the moment between the upload's end (the screen unlocked) and its sheet
// starts no second upload.
TEST_F(SharePanelTest, ATapWhileAShareIsUnderWayStartsNothingMore) {
    App::InstallFrameHooks();  // the UI's input
    Settings::SetString("mobile.share_seconds", "0.3");
    StartServer();
    ToGameOver();
    auto shareEvents = [] {
        const std::string all = ReadAll(Analytics::File());
        int n = 0;
        for (size_t at = all.find("failed-gif"); at != std::string::npos; at = all.find("failed-gif", at + 1)) ++n;
        return n;
    };
    TapShare(*panel);
    ASSERT_TRUE(InputLock::locked());
    ASSERT_TRUE(RunUntil([] { return !InputLock::locked(); }));
    ASSERT_TRUE(Mobile::SharedItems().empty()) << "the sheet waits 0.1 s";
    TapShare(*panel);  // the screen takes taps again, the sheet is not up yet
    ASSERT_TRUE(RunUntil([] { return Mobile::IsDialogShown(); }));
    Engine::RunFrames(30);
    EXPECT_EQ(Mobile::SharedItems().size(), 1u);
    EXPECT_EQ(Gifs().size(), 1u);
    EXPECT_EQ(Received(), 1);
    EXPECT_FALSE(Uploader::uploading());
    EXPECT_EQ(shareEvents(), 1);
    Mobile::AnswerDialog(true);

    // The kept address, tapped twice in a row: one sheet, one event, one dialog.
    TapShare(*panel);
    TapShare(*panel);
    EXPECT_EQ(Mobile::SharedItems().size(), 2u);
    ASSERT_TRUE(RunUntil([] { return Mobile::IsDialogShown(); }));
    Engine::RunFrames(60);
    EXPECT_EQ(Mobile::SharedItems().size(), 2u);
    EXPECT_EQ(shareEvents(), 2);
    Mobile::AnswerDialog(true);
    Engine::RunFrames(2);
    EXPECT_FALSE(Mobile::IsDialogShown()) << "a second dialog waited under the first";
    // Once the sheet has answered, the next tap shares again.
    TapShare(*panel);
    EXPECT_EQ(Mobile::SharedItems().size(), 3u);
}

// The save fails in its worker, after the press returned: the screen is unlocked, the
// player told, and the next press tries again.
TEST_F(SharePanelTest, TheLockGoesWhenTheSaveFailsLater) {
    ToGameOver();
    // The recordings' folder cannot be made: a file stands in its place.
    std::ofstream(m_dataDir / "gifs") << "in the way";
    Click();
    EXPECT_TRUE(InputLock::locked()) << "the save started";
    EXPECT_TRUE(panel->busy());
    ASSERT_TRUE(RunUntil([] { return Mobile::IsDialogShown(); }));
    EXPECT_FALSE(InputLock::locked());
    EXPECT_FALSE(panel->busy());
    EXPECT_FALSE(panel->sharing());
    EXPECT_THAT(DialogTexts(), ::testing::Contains("GIF保存失败,请再试一次"));
    EXPECT_TRUE(Mobile::SharedItems().empty());
    Mobile::AnswerDialog(true);
    fs::remove(m_dataDir / "gifs");
    Click();
    EXPECT_TRUE(panel->busy()) << "a second try saves again";
    ASSERT_TRUE(RunUntil([] { return !InputLock::locked(); }));
    EXPECT_EQ(Gifs().size(), 1u);
}

// The uploader alone: progress in order, the address built from the base and the name.
TEST_F(SharePanelTest, UploaderReportsProgressInOrderThenTheAddress) {
    StartServer();
    const fs::path file = m_dataDir / "run 01.gif";
    std::string content(1 << 20, 'g');
    std::ofstream(file, std::ios::binary) << content;
    std::vector<int> progress;
    std::optional<std::pair<bool, std::string>> done;
    Uploader::UploadFile(
        file.string(), [&](bool ok, const std::string& url) { done.emplace(ok, url); },
        [&](int p) {
            EXPECT_FALSE(done) << "progress after the completion";
            progress.push_back(p);
        });
    ASSERT_TRUE(RunUntil([&] { return done.has_value(); }));
    EXPECT_TRUE(done->first);
    EXPECT_EQ(done->second, "http://img.example.test/gifs/run%2001.gif");
    EXPECT_EQ(ReadAll(ftpRoot / "run 01.gif"), content);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(std::adjacent_find(progress.begin(), progress.end()) == progress.end());
}

// Only one upload is tracked: a newer one takes the callbacks, and the older one's report,
// which would carry the newer one's address, never comes.
TEST_F(SharePanelTest, UploaderDropsAnOlderUploadForANewerOne) {
    StartServer();
    std::vector<std::string> done;
    for (const char* name : {"first.gif", "second.gif"}) {
        std::ofstream(m_dataDir / name, std::ios::binary) << std::string(256 << 10, 'g');
        Uploader::UploadFile((m_dataDir / name).string(),
                             [&done, name](bool ok, const std::string& url) { done.push_back(std::string(name) + (ok ? " " : " failed ") + url); },
                             nullptr);
    }
    EXPECT_EQ(Uploader::fileName(), "second.gif");
    ASSERT_TRUE(RunUntil([&] { return !Uploader::uploading(); }));
    Engine::RunFrames(10);
    EXPECT_EQ(done, std::vector<std::string>{"second.gif http://img.example.test/gifs/second.gif"});
    EXPECT_EQ(ReadAll(ftpRoot / "second.gif").size(), 256u << 10);
}

TEST_F(SharePanelTest, UploaderWithoutHostFailsAndSaysSoOnce) {
    LogCapture log;
    int fails = 0;
    for (int i = 0; i < 2; ++i)
        Uploader::UploadFile((m_dataDir / "x.gif").string(), [&](bool ok, const std::string&) { fails += !ok; }, nullptr);
    EXPECT_EQ(fails, 2);
    int told = 0;
    for (const auto& line : log.messages()) told += line.message.find("GIF uploads are off") != std::string::npos;
    EXPECT_EQ(told, 1);
}

}  // namespace
