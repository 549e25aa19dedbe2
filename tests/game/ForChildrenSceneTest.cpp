// Minor protection in the shipped game, driven by taps and typing: a first start shows the
// registration panel over the lobby and keeps presses off the game until it is put off; an
// exempt identity from the settings registers through the panel; a minor's notices show in
// the banner. Pictures of each land in the build folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "BuiltGameFixture.h"
#include "InputDriver.h"
#include "core/MasterManager.h"
#include "minors/ForChildrenManager.h"
#include "platform/app/App.h"
#include "platform/base/Settings.h"
#include "platform/mobile/MobileKit.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderContext.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"
#include "screens/MasterUIManager.h"

namespace {

using M = ForChildrenManager;
using testinput::Center;
using testinput::Idle;
using testinput::Tap;

class ForChildrenSceneTest : public BuiltGameFixture {
protected:
    void SetUp() override {
        BuiltGameFixture::SetUp();
        Settings::Clear();
        Mobile::ClearToastsShown();
        Engine::SetTweenHook([](float s, float u) { Tweens::Update(s, u); });
        Physics::Install();
        App::InstallFrameHooks();  // animators and particles, so the pictures show the game as played
        // A first start: nobody has registered on this phone.
        ASSERT_TRUE(PlayerPrefs::DeleteKey(M::IS_REGISTER_ID_CARD));
        ASSERT_TRUE(PlayerPrefs::DeleteKey(M::IS_CHILDREN));
    }
    void TearDown() override {
        Settings::Clear();
        Mobile::ClearToastsShown();
        BuiltGameFixture::TearDown();
    }

    static GameObject& Find(const char* path) {
        GameObject* g = GameObject::Find(path);
        EXPECT_NE(g, nullptr) << path;
        static GameObject* none = nullptr;
        return g ? *g : *none;
    }
    static void TypeText(const std::string& text) {
        Input::BeginFrame();
        Input::FeedText(text);
        Engine::Frame(testinput::kFrame);
    }
    static void Picture(const std::string& file) {
        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        App::DrawFrame(*ctx);
        ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/" + file).ok());
    }
    static MasterManager* Master() { return MasterManager::Find(); }
    static bool Under(const GameObject& g, const GameObject& ancestor) {
        for (const Transform* t = &g.transform(); t; t = t->parent())
            if (&t->gameObject() == &ancestor) return true;
        return false;
    }
    // Whether the banner is what a tap at the middle of its place reaches.
    static bool BannerTakesTheTap(M& m) {
        std::vector<Graphic*> hits = UI::RaycastAll(Center(*m.tipObj));
        return !hits.empty() && Under(hits.front()->gameObject(), *m.tipObj);
    }
    // Whether anything of the banner shows: the frame drawn with it and without it.
    static bool BannerSeen(M& m) {
        const Image2D with = DrawnFrame();
        m.tipObj->SetActive(false);
        const Image2D without = DrawnFrame();
        m.tipObj->SetActive(true);
        const Rect r = m.tipObj->GetComponent<RectTransform>()->WorldRect();
        for (float y = r.y + 2; y < r.y + r.height - 2; y += 4)
            for (float x = r.x + 2; x < r.x + r.width - 2; x += 4) {
                const int px = static_cast<int>(x), py = RenderContext::kLogicalHeight - 1 - static_cast<int>(y);
                if (with.At(px, py) != without.At(px, py)) return true;
            }
        return false;
    }
};

TEST_F(ForChildrenSceneTest, AFirstStartShowsThePanelWhichKeepsTheGameUntilPutOff) {
    ASSERT_TRUE(BootToLobby());
    Idle(1);
    M* m = M::instance();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->registerIdCardObj->activeInHierarchy());
    EXPECT_EQ(m->tipText->text, "实名认证");
    Picture("minors_register_panel.png");

    // A press on the dimmed game behind does not start a run.
    Tap(Center(Find("StartControl")));
    Idle(0.5f);
    ASSERT_NE(Master(), nullptr);
    EXPECT_TRUE(Master()->m_bLobby);

    Tap(Center(Find("ForChildrenManager/RegisterIdCard/Card/LaterButton")));
    EXPECT_FALSE(m->registerIdCardObj->activeInHierarchy());
    EXPECT_TRUE(m->tipObj->activeInHierarchy());
    Picture("minors_register_banner.png");
    Tap(Center(Find("StartControl")));
    Idle(0.5f);
    EXPECT_FALSE(Master()->m_bLobby);  // the run started: unregistered players play freely

    Tap(Center(*m->tipObj));
    EXPECT_TRUE(m->registerIdCardObj->activeInHierarchy());
}

TEST_F(ForChildrenSceneTest, AnExemptIdentityFromTheSettingsRegistersThroughThePanel) {
    const std::string file = (m_dataDir / "settings.json").string();
    std::ofstream(file) << R"({"minors":{"exemption_children_ids":[{"idName":"测试","idNumber":"TEST-0001"}]}})";
    Settings::Load(PARROX_BINARY_DIR "/assets/settings.json", file);
    ASSERT_TRUE(BootToLobby());
    Idle(1);
    M* m = M::instance();
    ASSERT_NE(m, nullptr);

    Tap(Center(m->nameInputField->gameObject()));
    TypeText("测试");
    Tap(Center(m->idNumberInputField->gameObject()));
    TypeText("TEST-0001");
    Picture("minors_register_typed.png");
    Tap(Center(m->registerButton->gameObject()));
    Idle(0.2f);
    EXPECT_TRUE(M::IsRegisterIdCard());
    EXPECT_TRUE(M::IsChildrenUser());
    EXPECT_FALSE(m->registerIdCardObj->activeInHierarchy());

    // A minor now: the entry notice shows in the banner at the next counts.
    Idle(2.5f);
    EXPECT_EQ(m->tipText->text, M::EnterTip());
    EXPECT_TRUE(m->tipObj->activeInHierarchy());
    Picture("minors_notice_lobby.png");
    Tap(Center(Find("StartControl")));
    Idle(1.5f);
    EXPECT_FALSE(Master()->m_bLobby);
    Picture("minors_notice_run.png");

    // The territory and back: the master scene's new manager goes, the first one stays.
    Master()->ToOccupyScene();
    Idle(0.5f);
    SceneManager::LoadScene("Master");
    Idle(1);
    EXPECT_EQ(Object::FindObjectsOfType<M>(true).size(), 1u);
    EXPECT_EQ(M::instance(), m);
    EXPECT_FALSE(m->registerIdCardObj->activeInHierarchy());
}

// The banner belongs to the lobby and the run: the challenge selector over the lobby, a
// panel and the black curtain of a panel change cover it and take the taps at its place.
// The lobby's own messages stand clear of the banner that lies over the lobby.
TEST_F(ForChildrenSceneTest, TheChallengeLockTipStandsClearOfTheBanner) {
    ASSERT_TRUE(BootToLobby());
    Idle(1);
    M* m = M::instance();
    ASSERT_NE(m, nullptr);
    Tap(Center(Find("ForChildrenManager/RegisterIdCard/Card/LaterButton")));
    GameMgr::getInstance()->SetStage(5);
    Tap(Center(Find("Root/UI/UIFX/MainLobby/TovikCorner/TovikButton")));
    GameObject& tip = Find("Root/UI/UIFX/MainLobby/TovikModeLockTip");
    ASSERT_TRUE(tip.activeInHierarchy());
    ASSERT_TRUE(m->tipObj->activeInHierarchy());
    const Rect a = tip.GetComponent<RectTransform>()->WorldRect();
    const Rect b = m->tipObj->GetComponent<RectTransform>()->WorldRect();
    const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    EXPECT_FALSE(overlap) << "tip " << a.x << "," << a.y << " " << a.width << "x" << a.height << "; banner " << b.x << ","
                          << b.y << " " << b.width << "x" << b.height;
}

TEST_F(ForChildrenSceneTest, TheBannerLiesUnderThePanelsAndTheCurtainThatCoverTheLobby) {
    ASSERT_TRUE(BootToLobby());
    Idle(1);
    M* m = M::instance();
    ASSERT_NE(m, nullptr);
    Tap(Center(Find("ForChildrenManager/RegisterIdCard/Card/LaterButton")));
    ASSERT_TRUE(m->tipObj->activeInHierarchy());
    EXPECT_TRUE(BannerTakesTheTap(*m));
    EXPECT_TRUE(BannerSeen(*m));

    GameMgr::getInstance()->SetStage(6);
    Tap(Center(Find("Root/UI/UIFX/MainLobby/TovikCorner/TovikButton")));
    Idle(0.4f);
    MasterUIManager* ui = Object::FindObjectOfType<MasterUIManager>();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(ui->CurrentPanel(), static_cast<MASTER_UI_PANEL>(17));
    Picture("minors_banner_selector.png");
    EXPECT_FALSE(BannerTakesTheTap(*m));
    EXPECT_FALSE(BannerSeen(*m));
    // Tapped there, the selector keeps the press and the registration stays closed.
    Tap(Center(*m->tipObj));
    EXPECT_FALSE(m->registerIdCardObj->activeInHierarchy());
    Tap(Center(Find("Root/UI/UIFX/TovikSelect/TopLeft/BackButton")));
    Idle(0.5f);
    ASSERT_EQ(ui->CurrentPanel(), MASTER_UI_PANEL::MAIN_LOBBY);
    EXPECT_TRUE(BannerTakesTheTap(*m));

    // A panel over the lobby, then the curtain that takes it away.
    ui->ChangePanel(MASTER_UI_PANEL::CLEAR);
    Idle(1);
    Picture("minors_banner_clear.png");
    EXPECT_FALSE(BannerTakesTheTap(*m));
    ui->ChangePanel(MASTER_UI_PANEL::MAIN_LOBBY);
    Idle(0.25f);
    Picture("minors_banner_fading.png");  // the banner darkens with the rest
    Idle(0.45f);  // the curtain is down
    Image* curtain = Find("Root/UI/FadeImage").GetComponent<Image>();
    ASSERT_TRUE(curtain->gameObject().activeInHierarchy());
    ASSERT_GE(curtain->color.a, 0.99f);
    Picture("minors_banner_curtain.png");
    EXPECT_FALSE(BannerSeen(*m));
    EXPECT_FALSE(BannerTakesTheTap(*m));
    Idle(2);
    EXPECT_TRUE(BannerTakesTheTap(*m));
    EXPECT_TRUE(BannerSeen(*m));

    // Held down, the plate shrinks under the text, which keeps its one line; let go, it opens the panel.
    RectTransform& plate = *m->tipObj->GetComponent<RectTransform>();
    const float restWidth = plate.WorldRect().width;
    for (bool down : {true, false}) {
        Input::BeginFrame();
        Input::FeedPointerPosition(Center(*m->tipObj));
        Input::FeedMouseButton(0, down);
        Engine::Frame(testinput::kFrame);
        if (!down) break;
        EXPECT_LT(plate.WorldRect().width, restWidth);
        const Rect text = m->tipText->GetComponent<RectTransform>()->WorldRect();
        EXPECT_EQ(m->tipText->Layout(text.width, m->tipText->fontSize).size(), 1u);
        Picture("minors_banner_pressed.png");
    }
    EXPECT_TRUE(m->registerIdCardObj->activeInHierarchy());
}

}  // namespace
