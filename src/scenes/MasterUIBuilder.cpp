/*
 * Builds the master scene's UI under the "UI" object of "Root": a "UIFX" element holding the
 * panels, then the coin effect, then the fade curtain. A panel's position in the name list is at
 * once its child index and its MASTER_UI_PANEL value, so the three have to stay in step.
 * AddMasterUI creates the manager and the effects component first, because panel builders store
 * pointers in the manager while they run. Controls reach the run controller through CallMaster,
 * which looks it up at the press, so the UI can be built before that controller exists.
 */
#include "scenes/MasterUIBuilder.h"

#include <array>
#include <string>

#include "core/MasterManager.h"
#include "platform/base/Log.h"
#include "platform/mobile/MobileKit.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "scenes/IngameUIBuilder.h"
#include "screens/MasterUIManager.h"
#include "screens/MasterUIPanel.h"
#include "screens/UIFX.h"
#include "scenes/Builders.h"
#include "scenes/EndPanelsBuilder.h"
#include "scenes/SharePanelBuilder.h"
#include "scenes/UIRouletteBuilder.h"

namespace scenes {

namespace {

// Layout, in canvas pixels of the 720 x 1280 portrait screen.
constexpr int kPanelCount = 20;
constexpr int kFadedPanelCount = 12;  // 0-11 fade through a canvas group
// Has to match the position of "TovikSelect" in kPanelNames; the loop in AddMasterUI compares its
// index with it.
constexpr int kTovikSelectPanel = 17;
constexpr int kFirstCoveringPanel = 2;  // the lobby and the in-game display lie under the minors' banner
constexpr float kSafeMargin = 40;
constexpr Vector2 kRateButton{170, 96};
constexpr Vector2 kLobbyButton{190, 96};
constexpr float kStartControlBottom = 240;  // the start control covers the screen above this
constexpr float kStartControlTop = 1080;    // and below the lobby's top row
constexpr float kHintY = 300;               // from the bottom
constexpr int kBodySize = 36, kButtonTextSize = 40, kHintSize = 58;
constexpr Vector2 kHintPill{340, 104};
constexpr Color kPill{0.05f, 0.07f, 0.12f, 0.45f};
constexpr Color kHintOutline{0.1f, 0.12f, 0.2f, 0.8f};

// The order is binding: inserting or moving a name shifts the enum cast and the GetChild calls in
// AddMasterUI. With fewer names than kPanelCount the array still compiles, its tail filled with
// null pointers.
constexpr std::array<const char*, kPanelCount> kPanelNames = {
    "MainLobby", "InGame", "Revive", "StageClear", "GameOver", "Option", "Skin", "Roulette", "Local", "Credit",
    "ReviveAwait", "TovikMode", "RankPannel", "Panel13", "Panel14", "Panel15", "Panel16", "TovikSelect",
    "Panel18", "RankPanel"};

GameObject& Elem(GameObject& parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
    return Mobile::Style::Place(parent, name, anchor, pos, size);
}

GameObject& Centered(GameObject& parent, const char* name, Vector2 pos, Vector2 size) {
    return Elem(parent, name, {0.5f, 0.5f}, pos, size);
}



// A see-through control over a rectangle: the whole of it takes the touch.
Button& TouchArea(GameObject& parent, const char* name, float bottom, float top, std::function<void()> onClick) {
    GameObject& a = UI::CreateElement(parent, name);
    RectTransform& rt = *a.GetComponent<RectTransform>();
    // Anchored to the bottom edge over the full width, so sizeDelta.x of 0 means as wide as the
    // parent, and the height is absolute: the lobby's 240 to 1080 gives a strip 840 high starting
    // at 240.
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 0};
    rt.pivot = {0.5f, 0};
    rt.anchoredPosition = {0, bottom};
    rt.sizeDelta = {0, top - bottom};
    a.AddComponent<Image>().color = Color::Clear();
    Button& b = a.AddComponent<Button>();
    b.transition = Selectable::Transition::None;
    b.onClick.Subscribe(std::move(onClick));
    return b;
}

// The box is the canvas width less both margins, 720 - 80 = 640, and 1.6 times the text size high:
// 92.8 for size 58.
void HintText(GameObject& parent, const char* name, Vector2 anchor, Vector2 pos, const std::string& s, int size) {
    GameObject& h = Elem(parent, name, anchor, pos, {720 - 2 * kSafeMargin, size * 1.6f});
    Mobile::Style::Label(h, s, size, Color::White());
    Outline& o = h.AddComponent<Outline>();
    o.effectColor = kHintOutline;
    o.effectDistance = {2, -2};
}

void BuildLobby(GameObject& panel, MasterUIManager& ui) {
    // Transparent: the tower stands behind the lobby.
    TouchArea(panel, "StartControl", kStartControlBottom, kStartControlTop,
              CallMaster(&MasterManager::StageGameStart, "Lobby start"));
    // The pill is created after the start control and lies over it, so it must not take raycasts,
    // or a press on the hint would not start the game.
    GameObject& pill = Elem(panel, "HintPill", {0.5f, 0}, {0, kHintY}, kHintPill);
    Mobile::Style::Rounded(pill, kPill).raycastTarget = false;
    HintText(panel, "TouchHint", {0.5f, 0}, {0, kHintY}, "点击开始", kHintSize);
    // Top right, inside the safe margin.
    GameObject& corner = Elem(panel, "TopRight", {1, 1}, {-kSafeMargin - kRateButton.x / 2, -kSafeMargin - kRateButton.y / 2},
                              kRateButton);
    Button& rate = Mobile::Style::MakeButton(corner, "RateButton", {0, 0}, kRateButton, "评价", Mobile::Style::kPositive,
                              CallMaster(&MasterManager::ToRate, "Rate button"));
    rate.gameObject().SetActive(false);  // shown at start only when the publisher allows rating
    ui.rateBtnObj = &rate.gameObject();
    // Top left: the territory and the terms of use.
    GameObject& left = Elem(panel, "TopLeft", {0, 1}, {kSafeMargin + kLobbyButton.x / 2, -kSafeMargin - kLobbyButton.y / 2},
                            kLobbyButton);
    Mobile::Style::MakeButton(left, "TerritoryButton", {0, 0}, kLobbyButton, "领地", Mobile::Style::kPositive,
               CallMaster(&MasterManager::ToOccupyScene, "Territory button"));
    // The centres are 190 + 20 = 210 apart, which leaves a gap of 20 between two buttons 190 wide.
    // This one therefore lies outside its parent's own rectangle.
    Mobile::Style::MakeButton(left, "TermsButton", {kLobbyButton.x + 20, 0}, kLobbyButton, "用户协议", Mobile::Style::kNegative,
               CallMaster(&MasterManager::OpenUserRule, "Terms button"));
}

void BuildReviveAwait(GameObject& panel) {
    TouchArea(panel, "GoOnControl", 0, 1280, CallMaster(&MasterManager::GameStart, "Revive go-on"));
    // Spans -150 to 70 around the middle, enough for both lines: the large one reaches up to about
    // 46, the small one at -90 down to about -119.
    GameObject& pill = Centered(panel, "HintPill", {0, -40}, {460, 220});
    Mobile::Style::Rounded(pill, kPill).raycastTarget = false;
    HintText(panel, "TouchHint", {0.5f, 0.5f}, {0, 0}, "点击继续", kHintSize);
    HintText(panel, "SubHint", {0.5f, 0.5f}, {0, -90}, "准备好了就点击屏幕", kBodySize);
}

// Over the minors' banner, in hierarchy order among themselves.
void LiftOverBanner(GameObject& g) {
    // Panels arrive here with a canvas already, the curtain without one; either way the object
    // ends up with just one.
    Canvas* c = g.GetComponent<Canvas>();
    if (!c) c = &g.AddComponent<Canvas>();
    // Without the override a nested canvas takes its parent's order and the sortingOrder below has
    // no effect.
    c->overrideSorting = true;
    c->sortingOrder = kCoveringUIOrder;
}

// Looks only at the first root named "Root". Returns null, after logging, when there is none, and
// AddMasterUI then builds nothing.
GameObject* FindOrMakeUI(Scene& scene) {
    for (GameObject* r : scene.GetRootGameObjects()) {
        if (r->name() != "Root") continue;
        if (Transform* ui = r->transform().Find("UI")) return &ui->gameObject();
        GameObject& ui = r->CreateChild("UI");
        ui.AddComponent<Canvas>();
        return &ui;
    }
    Log::Error("AddMasterUI: the master scene has no \"Root\"");
    return nullptr;
}

}  // namespace

// The returned closure keeps the control pointer, not a copy of the text, so pass a string literal
// or something that lives as long as the button. If no manager is found, the press is logged and
// otherwise ignored.
std::function<void()> CallMaster(void (MasterManager::*method)(), const char* control) {
    return [method, control] {
        MasterManager* master = MasterManager::Find();
        if (!master) {
            Log::Error("{}: no MasterManager on an object \"MasterManager\"", control);
            return;
        }
        (master->*method)();
    };
}

void AddMasterUI(Scene& scene) {
    GameObject* uiObj = FindOrMakeUI(scene);
    if (!uiObj) return;
    if (!uiObj->GetComponent<Canvas>()) uiObj->AddComponent<Canvas>();
    MasterUIManager& ui = uiObj->AddComponent<MasterUIManager>();

    GameObject& fxObj = UI::CreateElement(*uiObj, "UIFX");
    fxObj.GetComponent<RectTransform>()->Stretch();
    UIFX& fx = fxObj.AddComponent<UIFX>();
    ui.m_uiFx = &fx;

    // Every index gets a panel, even one that receives no contents here, because leaving one out
    // would shift the child indexes after it.
    for (int i = 0; i < kPanelCount; ++i) {
        GameObject& p = UI::CreateElement(fxObj, kPanelNames[i]);
        p.GetComponent<RectTransform>()->Stretch();
        p.AddComponent<Canvas>();
        if (i >= kFirstCoveringPanel) LiftOverBanner(p);
        if (i < kFadedPanelCount) p.AddComponent<CanvasGroup>();
        switch (static_cast<MASTER_UI_PANEL>(i)) {
            // The challenge button is added after BuildLobby so that it comes later in the
            // hierarchy than the wide start control and wins the touch where they overlap.
            case MASTER_UI_PANEL::MAIN_LOBBY: BuildLobby(p, ui); AddLobbyTovikButton(p); break;
            case MASTER_UI_PANEL::IN_GAME: BuildIngamePanel(p); break;
            case MASTER_UI_PANEL::REVIVE: BuildRevivePanel(p); break;
            case MASTER_UI_PANEL::CLEAR: BuildClearPanel(p, ui); break;
            case MASTER_UI_PANEL::GAMEOVER: BuildGameOverPanel(p); break;
            case MASTER_UI_PANEL::ROULETTE: BuildRoulettePanel(p, ui); break;
            case MASTER_UI_PANEL::REVIVE_AWAIT: BuildReviveAwait(p); break;
            default: break;
        }
        // Runs after the switch, so the share panel's elements follow the game over panel's own
        // contents in the hierarchy.
        if (i == static_cast<int>(MASTER_UI_PANEL::GAMEOVER)) BuildSharePanel(p);
        if (i == kTovikSelectPanel) BuildTovikSelectPanel(p);
        p.SetActive(i == static_cast<int>(MASTER_UI_PANEL::MAIN_LOBBY));  // the scene starts on the lobby
    }
    // These indexes hold only while the panels are the first children of the "UIFX" element;
    // anything created in it before the loop would make the manager point at the wrong panels.
    ui.m_UI_MainLobby = &fxObj.transform().GetChild(0)->gameObject();
    ui.m_UI_InGame = &fxObj.transform().GetChild(1)->gameObject();
    ui.m_UI_StageClear = &fxObj.transform().GetChild(3)->gameObject();
    ui.m_UI_Gameover = &fxObj.transform().GetChild(4)->gameObject();

    AddCollectEffect(*uiObj);
    if (Transform* coins = uiObj->transform().Find("EffectPanel")) LiftOverBanner(coins->gameObject());

    // The curtain, over every panel.
    GameObject& curtainObj = UI::CreateElement(*uiObj, "FadeImage");
    curtainObj.GetComponent<RectTransform>()->Stretch();
    // The curtain shares its sorting order with the lifted panels and the coins; being created
    // last is what puts it on top.
    LiftOverBanner(curtainObj);
    Image& curtain = curtainObj.AddComponent<Image>();
    // Starts fully transparent and inactive, so it neither darkens the lobby nor catches its
    // touches.
    curtain.color = Color(0, 0, 0, 0);
    curtainObj.SetActive(false);
    fx.m_fadeImage = &curtain;
}

}  // namespace scenes
