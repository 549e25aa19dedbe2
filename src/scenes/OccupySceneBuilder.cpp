// The territory scene until the territory itself is built: a card in the game's look that
// says it is coming, and the way back to the master scene (the button or the back key).
#include <functional>
#include <string>

#include "platform/engine/Input.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/Camera.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "scenes/Builders.h"

namespace scenes {

namespace {

// Layout, in canvas pixels of the 720 x 1280 portrait screen.
constexpr Vector2 kCardSize{620, 520};
constexpr Vector2 kBackButton{480, Mobile::Style::kButtonHeight};
constexpr float kTitleY = 150, kLineY = 40, kBackY = -140;
constexpr int kTitleSize = 60, kBodySize = 36, kButtonTextSize = 40;
constexpr Color kSky{0.47f, 0.72f, 0.90f, 1};  // the lobby's day sky, so the screen is never black
constexpr Vector3 kCameraPosition{0, 0, -10};
constexpr float kOrthographicSize = 5;
constexpr const char* kBackScene = "Master";

void BackToMaster() { SceneManager::LoadScene(kBackScene, LoadSceneMode::Single); }

// The phone's back key leaves the territory, unless a dialog takes it.
class OccupyBackKey : public Behaviour<OccupyBackKey> {
protected:
    void Update() override {
        if (!Input::GetKeyDown(KeyCode::Escape) || Mobile::DialogTookKeys()) return;
        BackToMaster();
    }
};




}  // namespace

void BuildOccupyScene(Scene& scene) {
    GameObject& camObj = scene.CreateRoot("Main Camera");
    camObj.SetTag("MainCamera");
    camObj.transform().SetPosition(kCameraPosition);
    Camera& cam = camObj.AddComponent<Camera>();
    cam.orthographicSize = kOrthographicSize;
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = kSky;

    GameObject& ui = scene.CreateRoot("OccupyUI");
    ui.AddComponent<Canvas>();
    ui.AddComponent<OccupyBackKey>();

    GameObject& card = Mobile::Style::Place(ui, "Card", {0, 0}, kCardSize);
    Mobile::Style::Rounded(card, Mobile::Style::kPanel);
    Mobile::Style::Label(Mobile::Style::Place(card, "Title", {0, kTitleY}, {540, 90}), "领地", kTitleSize, Mobile::Style::kInk);
    Mobile::Style::Label(Mobile::Style::Place(card, "Message", {0, kLineY}, {540, 60}), "即将开放", kBodySize, Mobile::Style::kInk);

    Mobile::Style::MakeButton(card, "BackButton", {0, kBackY}, kBackButton, "返回", Mobile::Style::kPositive,
                              [] { BackToMaster(); }, kButtonTextSize);
}

}  // namespace scenes
