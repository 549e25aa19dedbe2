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

}  // namespace
