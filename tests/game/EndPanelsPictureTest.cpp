// The end-of-run panels as they draw at 720 x 1280, one picture each into the build
// folder, and every text of them inside its rectangle.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TextFit.h"
#include "BuiltGameFixture.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/app/App.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/UI.h"
#include "screens/MasterUIManager.h"
#include "screens/UIGameClearPanel.h"

namespace {

// Runs the real Master scene and steps it by frames, so each picture shows a panel at a chosen
// moment of its animation.
class EndPanelsPictureTest : public BuiltGameFixture {
protected:
    void SetUp() override {
        BuiltGameFixture::SetUp();
        App::InstallFrameHooks();
        // Passes the engine's frame times on to the tweens, which move the panels and must advance
        // along with the frames.
        Engine::SetTweenHook([](float s, float u) { Tweens::Update(s, u); });
        ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
        // The level manager appears some frames after the load, so the wait is bounded at 600
        // frames instead of assuming it is there.
        ASSERT_TRUE(Engine::RunUntil([] { return ParroxUtils::GetLevelMgr() != nullptr; }, 600));
        Engine::RunFrames(2);
    }
    static MasterManager& M() { return *Object::FindObjectOfType<MasterManager>(); }
    static MasterUIManager& UI() { return *Object::FindObjectOfType<MasterUIManager>(); }
    // Panels are addressed by child position: below, 3 is the clear panel and 4 the game over.
    // Reordering the children of UIFX breaks these tests.
    static GameObject& Panel(int i) { return GameObject::Find("Root/UI/UIFX")->transform().GetChild(i)->gameObject(); }
    // Rounds to whole frames at 60 per second: 0.62 s is 37.2 and runs 37 frames.
    static void Seconds(float s) { Engine::RunFrames(static_cast<int>(s * 60 + 0.5f)); }
    // A panel reads the run's results when it is enabled, so switching it off and on makes it show
    // values set since.
    static void Reshow(int panel) {
        Panel(panel).SetActive(false);
        Panel(panel).SetActive(true);
    }

    // No reference picture is compared. The test fails only when drawing or saving fails or a text
    // leaves its rectangle, and the looks are left to whoever opens the PNG.
    static void Picture(const char* file) {
        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        App::DrawFrame(*ctx);
        ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/" + file).ok()) << file;
        textfit::ExpectTextsFit(GameObject::Find("Root/UI")->transform(), file);
    }
};

TEST_F(EndPanelsPictureTest, EveryEndPanelDrawsReadablyAndItsTextsFit) {
    // A stage clear, then the fly-in of its claim in flight.
    M().MasterGameMode = 0;
    UI().SetClearUI(390);
    Seconds(2);
    Picture("endpanel_clear_stage.png");
    UI().GetCoin(false);
    // Long enough for tokens to be in the air, but before the first one lands.
    Seconds(0.45f);
    Picture("endpanel_flyin.png");
    // Lets the fly-in finish, so no tokens show up in the next picture.
    Seconds(3.5f);

    // Challenge clears: the time, a long time, and a height-limited clear.
    M().MasterGameMode = 2;
    M().TovikTimekeepingSeconds = 95;
    UI().ChangePanel(MASTER_UI_PANEL::CLEAR);
    Seconds(2);
    Picture("endpanel_clear_timekeeping.png");
    // 3725 s is 1:02:05, the wider form with hours, which needs more room than 01:35.
    M().TovikTimekeepingSeconds = 3725;
    Reshow(3);
    Picture("endpanel_clear_timekeeping_long.png");
    M().MasterGameMode = 1;
    M().TovikLimitedHeight = 1000;
    Reshow(3);
    Picture("endpanel_clear_limited.png");
    // The share: the screenshot card slid in.
    Panel(3).GetComponent<UIGameClearPanel>()->OnShareScreenShotBtnClick();
    // Catches the card after its slide and before the share sheet has answered.
    Seconds(0.62f);
    Picture("endpanel_clear_share.png");
    Seconds(1.5f);
    ASSERT_TRUE(Mobile::IsDialogShown());
    Picture("endpanel_share_answer.png");  // the kit's message in the panels' look
    // The message must be answered to close, or it would cover the pictures that follow.
    ASSERT_TRUE(Mobile::AnswerDialog(true));
    Seconds(0.2f);

    // The game over of each mode.
    M().MasterGameMode = 0;
    UI().ChangePanel(MASTER_UI_PANEL::GAMEOVER);
    Seconds(2);
    Picture("endpanel_gameover_stage.png");
    M().MasterGameMode = 1;
    M().TovikLimitedHeight = 430;
    // A best of 500 above the 430 reached gives the longer text with both heights.
    MasterManager::TovikLimitedMaxHeight(500);
    Reshow(4);
    Picture("endpanel_gameover_limited.png");
    M().MasterGameMode = 2;
    M().TovikTimekeepingSeconds = 75;
    M().TovikPercentage = 0.45f;
    Reshow(4);
    Picture("endpanel_gameover_timekeeping.png");

    // The revive offer, half way through its countdown, the skip text fading in.
    M().MasterGameMode = 0;
    UI().ChangePanel(MASTER_UI_PANEL::REVIVE);
    // The gauge stays full for 3 s and then empties over 5 s, so 5.8 s lands near the middle.
    Seconds(3.3f + 2.5f);
    Picture("endpanel_revive.png");
}

}  // namespace

namespace {

TEST_F(EndPanelsPictureTest, TheKitsDialogsReadWellWithChineseTexts) {
    struct Case {
        const char* file;
        // Opens the dialog. The empty button callbacks mean that answering it does nothing but
        // close it.
        std::function<void()> open;
    };
    for (const Case& c : {Case{"dialog_rating.png",
                               [] {
                                   Mobile::ShowDialog("评价", {"可以给个评价吗？", "您的评价是我们最大的动力！"}, "去评价", {},
                                                      "以后再说", {});
                               }},
                          Case{"dialog_long.png",
                               [] {
                                   Mobile::ShowDialog("网络连接失败",
                                                      {"暂时无法连接服务器，请检查您的网络设置后再试一次，或者稍后再来挑战排行榜。",
                                                       "已保存的进度不会丢失。"},
                                                      "重试", {}, "取消", {});
                               }},
                          Case{"dialog_message.png", [] { Mobile::ShowMessage("分享", "分享失败"); }}}) {
        SCOPED_TRACE(c.file);
        c.open();
        Seconds(0.5f);
        ASSERT_TRUE(Mobile::IsDialogShown());
        Picture(c.file);
        // The kit's own canvas: every text of it inside its rectangle.
        for (GameObject* root : SceneManager::GetActiveScene()->GetRootGameObjects()) textfit::ExpectTextsFit(root->transform(), c.file);
        ASSERT_TRUE(Mobile::AnswerDialog(false));
        Seconds(0.2f);
    }
}

}  // namespace
