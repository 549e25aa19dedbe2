/*
 * Builds by code the panels that end a run (revive offer, stage or challenge clear, game over),
 * plus the coin counter and the layer of flying collect tokens. Each panel builder gets an empty
 * panel object, lays a dimming backdrop and a centred card on it, and hangs texts, images and
 * buttons on the card. It then adds the panel's own component last or nearly so, and stores in it
 * pointers to the parts that component works with. Views that share a place on a card start
 * inactive here. Buttons reach the game through CallMaster or through handles checked at the
 * click.
 */
#include "scenes/EndPanelsBuilder.h"

#include <functional>
#include <memory>
#include <string>

#include "core/MasterManager.h"
#include "platform/base/Log.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/Skeleton2D.h"
#include "platform/ui/SkeletonGraphic.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "scenes/MasterUIBuilder.h"
#include "screens/MasterUIManager.h"
#include "screens/UICoin.h"
#include "screens/UICollectEffect.h"
#include "screens/UICollectToken.h"
#include "screens/UIGameClearPanel.h"
#include "screens/UIGameOverPanel.h"
#include "screens/UINoThanks.h"
#include "screens/UIRevivePanel.h"

namespace scenes {

namespace {

namespace S = Mobile::Style;

// Layout, in canvas pixels of the 720 x 1280 portrait screen; card offsets from its centre.
constexpr float kSafeMargin = 40;
constexpr float kCardWidth = 620;
constexpr float kTextWidth = 540;
constexpr Vector2 kWideButton{480, S::kButtonHeight};
// Two of these sit side by side on a card: 260 + 28 gap + 260 = 548 pixels, within the card's 620.
constexpr Vector2 kHalfButton{260, S::kButtonHeight};
constexpr int kTitleSize = 60, kBodySize = 36, kButtonTextSize = 40, kResultSize = 46, kRewardSize = 96;
constexpr Color kBackdrop{0.05f, 0.07f, 0.12f, 0.6f};
constexpr Color kCoin{0.98f, 0.76f, 0.18f, 1};
constexpr Color kCoinRim{0.78f, 0.52f, 0.08f, 1};
constexpr Color kRare{0.93f, 0.44f, 0.25f, 1};
constexpr Color kPill{0.05f, 0.07f, 0.12f, 0.55f};
constexpr Color kGaugeBack{0.87f, 0.82f, 0.72f, 1};

// Clear panel.
constexpr float kClearCardHeight = 660;
constexpr Vector2 kCoinCounter{250, 88};
constexpr float kCoinIcon = 60;
// The clear card reaches 330 below its centre, so the button's centre lies 90 pixels under the
// card's edge. A taller card needs a lower button.
constexpr float kShareButtonY = -420;         // below the card
// 720 x 1280 at 0.4 is 288 x 512; the 24 added to each side leaves a 12 pixel white border around
// the picture.
constexpr Vector2 kShotFrame{312, 536};       // the screen at 0.4, with a frame
// Must leave room for the tilt: turned by 8 degrees the card reaches about 192 pixels to either
// side of its centre, so its left end is at 560 - 192 = 368, just past the screen's edge at 360.
constexpr Vector2 kShotWaits{560, 40};        // off the right edge until the share
constexpr float kShotTilt = -8;               // degrees; turned straight as it comes in
constexpr float kTokenSize = 56;

// Revive panel.
constexpr float kReviveCardHeight = 640;
// The visible ring is what the hole leaves of the gauge: (230 - 186) / 2 = 22 pixels wide.
constexpr float kGaugeY = 60, kGaugeSize = 230, kGaugeHole = 186;
constexpr float kShieldPixelsPerUnit = 100;

// Game-over panel.
constexpr float kGameOverCardHeight = 500;

// Paints the full circle in the rim colour first and then a circle 12 pixels smaller in the fill
// colour over it; the other order would cover the fill. Equal colours give a plain disc.
SpritePtr DiscSprite(const char* name, Color fill, Color rim) {
    constexpr int kSize = 128;
    Image2D img(kSize, kSize);
    img.FillCircle(kSize / 2.0f, kSize / 2.0f, kSize / 2.0f, rim);
    img.FillCircle(kSize / 2.0f, kSize / 2.0f, kSize / 2.0f - 12, fill);
    return std::make_shared<const Sprite>(std::move(img), name);
}

// Made at the first call and shared from then on. It is white so that each Image can give it its
// own colour.
SpritePtr WhiteDisc() {
    static SpritePtr s = DiscSprite("ui-disc", Color::White(), Color::White());
    return s;
}

SpritePtr CoinSprite() {
    static SpritePtr s = DiscSprite("ui-coin", kCoin, kCoinRim);
    return s;
}

SpritePtr PopulationSprite() {
    static SpritePtr s = DiscSprite("ui-population", Color(0.55f, 0.80f, 0.40f, 1), Color(0.30f, 0.55f, 0.22f, 1));
    return s;
}

// Panel builders call this before they add their other parts, so those draw over the dimming and
// get the touches first.
void Backdrop(GameObject& panel) {
    GameObject& bg = UI::CreateElement(panel, "Backdrop");
    bg.GetComponent<RectTransform>()->Stretch();
    bg.AddComponent<Image>().color = kBackdrop;  // also keeps touches off the game behind
}

// The card sits at the panel's centre, and the offsets of things placed on it count from the
// card's centre, with y upwards.
GameObject& Card(GameObject& panel, float height) {
    GameObject& card = S::Place(panel, "Card", {0, 0}, {kCardWidth, height});
    S::Rounded(card, S::kPanel);
    return card;
}

Text& TextAt(GameObject& parent, const char* name, Vector2 pos, Vector2 size, const std::string& s, int fontSize,
             Color color = S::kInk) {
    return S::Label(S::Place(parent, name, pos, size), s, fontSize, color);
}

// The angel shield: a shield with a cross, two wings and a halo. "on" flies it in with
// an overshoot; "idle" beats the wings and bobs the halo.
SkeletonData2DPtr AngelShield() {
    // Every call builds a new skeleton. Bone offsets are relative to the parent bone, so whatever
    // moves the body carries the wings and the halo along.
    auto data = std::make_shared<SkeletonData2D>();
    const int root = data->AddBone("root");
    const int body = data->AddBone("body", "root");
    const int wingL = data->AddBone("wingL", "body", {-0.42f, 0.18f});
    const int wingR = data->AddBone("wingR", "body", {0.42f, 0.18f});
    const int halo = data->AddBone("halo", "body", {0, 0.78f});
    const Color feather{1, 1, 1, 1}, featherShade{0.86f, 0.90f, 0.97f, 1};
    const Color steel{0.62f, 0.70f, 0.82f, 1}, steelDark{0.40f, 0.47f, 0.60f, 1}, gold{0.98f, 0.78f, 0.22f, 1};
    // One set of feathers serves both wings: s flips x and the angle, while y stays. The right
    // wingBack lies at 0.42 + 0.26 = 0.68 units from the body's middle, turned by 28 degrees; the
    // left one at -0.68, turned by -28.
    for (int side : {-1, 1}) {
        const int bone = side < 0 ? wingL : wingR;
        const float s = static_cast<float>(side);
        data->AddAttachment({"wingBack", bone, {0.26f * s, 0.06f}, 28 * s, {0.56f, 0.26f}, featherShade});
        data->AddAttachment({"wingMid", bone, {0.22f * s, -0.10f}, 14 * s, {0.48f, 0.20f}, feather});
        data->AddAttachment({"wingLow", bone, {0.16f * s, -0.24f}, 0, {0.36f, 0.16f}, featherShade});
    }
    data->AddAttachment({"shieldRim", body, {0, 0}, 0, {0.78f, 0.92f}, steelDark});
    data->AddAttachment({"shieldFace", body, {0, 0.02f}, 0, {0.66f, 0.80f}, steel});
    // A square turned by 45 degrees makes the point of the shield: half its diagonal is about
    // 0.33, so it reaches down to about -0.75, below the rim's end at -0.46.
    data->AddAttachment({"shieldTip", body, {0, -0.42f}, 45, {0.46f, 0.46f}, steelDark});
    data->AddAttachment({"crossV", body, {0, 0.04f}, 0, {0.12f, 0.56f}, gold});
    data->AddAttachment({"crossH", body, {0, 0.12f}, 0, {0.42f, 0.12f}, gold});
    data->AddAttachment({"haloL", halo, {-0.14f, 0}, 0, {0.12f, 0.07f}, gold});
    data->AddAttachment({"haloR", halo, {0.14f, 0}, 0, {0.12f, 0.07f}, gold});
    data->AddAttachment({"haloT", halo, {0, 0.05f}, 0, {0.22f, 0.05f}, gold});
    data->AddAttachment({"haloB", halo, {0, -0.05f}, 0, {0.22f, 0.05f}, gold});
    Animation2D& on = data->AddAnimation("on", 0.5f);
    // This animation keys the root alone and must end at scale 1 and offset 0: "idle" has no root
    // keys that would put the shield back in its place.
    on.ScaleKey(root, 0, {0.1f, 0.1f}).ScaleKey(root, 0.35f, {1.12f, 1.12f}).ScaleKey(root, 0.5f, {1, 1});
    on.TranslateKey(root, 0, {0, -0.6f}).TranslateKey(root, 0.35f, {0, 0.05f}).TranslateKey(root, 0.5f, {0, 0});
    Animation2D& idle = data->AddAnimation("idle", 1.2f);
    // The first and last keys of each bone are equal, so the loop closes without a jump. The wings
    // turn by opposite angles to beat as mirror images.
    idle.RotateKey(wingL, 0, 0).RotateKey(wingL, 0.6f, -18).RotateKey(wingL, 1.2f, 0);
    idle.RotateKey(wingR, 0, 0).RotateKey(wingR, 0.6f, 18).RotateKey(wingR, 1.2f, 0);
    idle.TranslateKey(body, 0, {0, 0}).TranslateKey(body, 0.6f, {0, 0.06f}).TranslateKey(body, 1.2f, {0, 0});
    // Adds to the body's own bob, since the halo hangs on the body: at 0.6 s it is 0.06 + 0.04 =
    // 0.10 units up, 10 pixels at the panel's scale.
    idle.TranslateKey(halo, 0, {0, 0}).TranslateKey(halo, 0.6f, {0, 0.04f}).TranslateKey(halo, 1.2f, {0, 0});
    return data;
}

}  // namespace

// The gauge is three stacked discs, back, fill and hole, with the shield over them; the order in
// which they are added is the order in which they cover each other.
void BuildRevivePanel(GameObject& panel) {
    Backdrop(panel);
    GameObject& card = Card(panel, kReviveCardHeight);
    TextAt(card, "Title", {0, 250}, {kTextWidth, 90}, "继续挑战？", kTitleSize);

    // The countdown: a ring around the shield that empties clockwise.
    GameObject& ring = S::Place(card, "ReviveGauge", {0, kGaugeY}, {kGaugeSize, kGaugeSize});
    Image& back = ring.AddComponent<Image>();
    back.sprite = WhiteDisc();
    back.color = kGaugeBack;
    back.raycastTarget = false;
    GameObject& fillObj = S::Place(ring, "Fill", {0, 0}, {kGaugeSize, kGaugeSize});
    Image& fill = fillObj.AddComponent<Image>();
    fill.sprite = WhiteDisc();
    fill.color = S::kPositive;
    // As a radial fill the disc shows a sector of itself; the hole above it turns that sector into
    // an arc.
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Radial360;
    fill.fillOrigin = 2;  // from the top
    fill.raycastTarget = false;
    GameObject& hole = S::Place(ring, "Hole", {0, 0}, {kGaugeHole, kGaugeHole});
    Image& holeImg = hole.AddComponent<Image>();
    holeImg.sprite = WhiteDisc();
    // Not a real hole: the disc is painted in the card's colour, so the two must change together.
    holeImg.color = S::kPanel;
    holeImg.raycastTarget = false;

    // A child of the card, added after the ring, so it draws over the hole. Its centre is 6 pixels
    // below the ring's.
    GameObject& shieldObj = S::Place(card, "AngelShield", {0, kGaugeY - 6}, {200, 200});
    SkeletonAnimation2D& shield = shieldObj.AddComponent<SkeletonAnimation2D>();
    shield.SetSkeletonData(AngelShield());
    // At 100 pixels to the unit the shield's rim, 0.78 x 0.92 units, comes out 78 x 92 pixels,
    // well inside the hole of 186.
    shieldObj.AddComponent<SkeletonGraphic>().pixelsPerUnit = kShieldPixelsPerUnit;

    TextAt(card, "Message", {0, -90}, {kTextWidth, 60}, "观看一段视频，原地复活", kBodySize);
    S::MakeButton(card, "VideoRevive", {0, -210}, kWideButton, "看视频复活", S::kPositive,
               CallMaster(&MasterManager::Revive, "Revive video"));
    // Below the card, on the dimmed game: a text that fades in once the offer had its moment.
    GameObject& skipObj = S::Place(card, "Skip", {0, -kReviveCardHeight / 2 - 100}, kWideButton);
    skipObj.AddComponent<Image>().color = Color::Clear();  // the whole rectangle takes the press
    Button& skip = skipObj.AddComponent<Button>();
    // With no targetGraphic a tint would go to the first graphic on this object, the invisible
    // image. Scaling moves the label too, so the press can be seen.
    skip.transition = Selectable::Transition::Scale;
    skip.onClick.Subscribe(CallMaster(&MasterManager::DeclineRevive, "Revive skip"));
    GameObject& skipLabel = UI::CreateElement(skipObj, "Label");
    skipLabel.GetComponent<RectTransform>()->Stretch();
    Text& skipText = S::Label(skipLabel, "不用了，谢谢", kButtonTextSize, UINoThanks::kTextColor);
    Outline& o = skipLabel.AddComponent<Outline>();
    o.effectColor = Color(0.1f, 0.12f, 0.2f, 0.6f);
    o.effectDistance = {2, -2};
    (void)skipText;
    skipObj.AddComponent<UINoThanks>();

    UIRevivePanel& revive = panel.AddComponent<UIRevivePanel>();
    // Despite the field's name this is the animation component, not the SkeletonGraphic that draws
    // it.
    revive.m_angelShieldGraphic = &shield;
    revive.m_reviveTimerGauge = &fill;
}

namespace {

// The claim controls of one view: the plain claim and the tripled claim by a video.
void ClaimButtons(GameObject& view, MasterUIManager& ui, float y) {
    // The click handlers keep a handle, not the reference: if the manager is gone by the time of
    // the click, the handle tests false and nothing happens.
    Handle<MasterUIManager> h(ui);
    // The centres lie at -144 and +144 (130 + 14), which leaves 28 pixels between the two buttons.
    S::MakeButton(view, "Claim", {-(kHalfButton.x / 2 + 14), y}, kHalfButton, "领取", S::kNegative, [h] {
        if (h) h->GetCoin(false);
    });
    S::MakeButton(view, "VideoClaim", {kHalfButton.x / 2 + 14, y}, kHalfButton, "三倍领取", S::kPositive, [h] {
        if (h) h->GetCoin(true);
    });
}

// The coin counter in the top left corner: its icon "CoinSprite" is where coins fly.
void CoinCounter(GameObject& panel) {
    GameObject& counter = UI::CreateElement(panel, "CoinCounter");
    RectTransform& rt = *counter.GetComponent<RectTransform>();
    // Both anchors at the parent's top left corner keep the counter there whatever the parent's
    // size. The offset is for the centre, hence the half sizes: 40 + 125 = 165 to the right and 40
    // + 44 = 84 down.
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.anchoredPosition = {kSafeMargin + kCoinCounter.x / 2, -kSafeMargin - kCoinCounter.y / 2};
    rt.sizeDelta = kCoinCounter;
    GameObject& pill = S::Place(counter, "Pill", {0, 0}, kCoinCounter);
    S::Rounded(pill, kPill).raycastTarget = false;
    // Room kept for the icon. The number is 250 - 84 - 16 = 150 wide around x = 42, so it runs
    // from -33 to 117, while the icon ends at -51.
    const float textLeft = kCoinIcon + 24;
    Text& number = TextAt(pill, "Number", {textLeft / 2, 0}, {kCoinCounter.x - textLeft - 16, kCoinCounter.y}, "0",
                          kBodySize + 4, Color::White());
    number.alignment = TextAnchor::MiddleLeft;
    GameObject& icon = S::Place(pill, "CoinSprite", {-kCoinCounter.x / 2 + 14 + kCoinIcon / 2, 0}, {kCoinIcon, kCoinIcon});
    Image& iconImg = icon.AddComponent<Image>();
    iconImg.sprite = CoinSprite();
    iconImg.raycastTarget = false;
    counter.AddComponent<UICoin>();
}

}  // namespace

// Fills two owners: the reward text and the two claim views go to the master UI, the rest to the
// UIGameClearPanel on the panel; the plain claim view goes to both. The claim views and the
// challenge's time text start hidden, to be switched on for the kind of clear.
void BuildClearPanel(GameObject& panel, MasterUIManager& ui) {
    Backdrop(panel);
    CoinCounter(panel);
    GameObject& card = Card(panel, kClearCardHeight);
    Text& title = TextAt(card, "Title", {0, 250}, {kTextWidth, 90}, "关卡完成", kTitleSize);

    // What only a stage clear shows: the reward.
    GameObject& stage = S::Place(card, "Stage", {0, 100}, {kCardWidth, 260});
    TextAt(stage, "RewardLabel", {0, 60}, {kTextWidth, 60}, "获得金币", kBodySize);
    GameObject& rewardObj = S::Place(stage, "CoinReward", {0, -40}, {kTextWidth, 130});
    Text& reward = S::Label(rewardObj, "0", kRewardSize, kCoin);
    Outline& o = rewardObj.AddComponent<Outline>();
    o.effectColor = Color(0.45f, 0.28f, 0.05f, 0.9f);
    o.effectDistance = {3, -3};
    S::Place(rewardObj, "FlyFrom", {0, 0}, {10, 10});  // the fly-in starts here
    ui.m_text_coinReward = &reward;

    GameObject& claim = S::Place(card, "ClaimView", {0, -170}, {kCardWidth, 200});
    ClaimButtons(claim, ui, -50);
    claim.SetActive(false);
    ui.m_stageClear_claim = &claim;

    // Takes the same place as ClaimView, so the two must not be active together. Its buttons are
    // the same; the ribbon above them is the difference.
    GameObject& sunset = S::Place(card, "SunsetClaimView", {0, -170}, {kCardWidth, 200});
    GameObject& ribbon = S::Place(sunset, "Ribbon", {0, 68}, {260, 60});
    S::Rounded(ribbon, kRare);
    S::Label(UI::CreateElement(ribbon, "Label"), "稀有关卡", kBodySize, Color::White())
        .gameObject().GetComponent<RectTransform>()->Stretch();
    ClaimButtons(sunset, ui, -50);
    sunset.SetActive(false);
    ui.m_stageClear_sunsetUI = &sunset;

    // A challenge clear: the run's time (or height) and a way on; it pays no coins.
    Text& time = TextAt(card, "TimeText", {0, 70}, {kTextWidth, 200}, "", kResultSize);
    // A child of the time text, so it shows and hides with it. On the card it lands at 70 - 290 =
    // -220, the height of the claim buttons (-170 - 50).
    Button& onward = S::MakeButton(time.gameObject(), "Continue", {0, -290}, kWideButton, "继续", S::kPositive,
                                CallMaster(&MasterManager::ReturnLobbyGameOver, "Challenge clear continue"));
    time.gameObject().SetActive(false);

    // Added before the share button, whose handler needs a handle to it; its fields are filled at
    // the end, once the parts exist.
    UIGameClearPanel& clear = panel.AddComponent<UIGameClearPanel>();
    Handle<UIGameClearPanel> hclear(clear);
    S::MakeButton(card, "ShareButton", {0, kShareButtonY}, kWideButton, "分享截图", S::kNegative, [hclear] {
        if (hclear) hclear->OnShareScreenShotBtnClick();
    });

    // The screenshot card: waits off screen, tilted, until a share brings it in.
    GameObject& shot = S::Place(panel, "ScreenshotCard", kShotWaits, kShotFrame);
    S::Rounded(shot, Color::White());
    shot.transform().SetLocalRotation(QuaternionFromEuler({0, 0, kShotTilt}));
    GameObject& shotImg = S::Place(shot, "Screenshot", {0, 0}, {kShotFrame.x - 24, kShotFrame.y - 24});
    RawImage& raw = shotImg.AddComponent<RawImage>();
    raw.raycastTarget = false;
    shot.SetActive(false);

    clear.titleTxt = &title;
    clear.timekeepingTxt = &time;
    clear.stageObj = &stage;
    // The reward names do not match the parts: this one is the challenge's way on, and the next is
    // the whole plain claim view with both of its buttons.
    clear.getRewardObj = &onward.gameObject();
    clear.getVideoRewardObj = &claim;
    clear.screenshotContent = &shot.transform();
    clear.showScreenshotImg = &raw;
}

// The card holds two sets of texts in the same area: title with message, and result with heading.
// The second text of each set is a child of the first, so switching the parent switches the pair.
// The result starts hidden, and the return button serves both.
void BuildGameOverPanel(GameObject& panel) {
    Backdrop(panel);
    GameObject& card = Card(panel, kGameOverCardHeight);
    Text& title = TextAt(card, "Title", {0, 150}, {kTextWidth, 90}, "挑战失败", kTitleSize);
    TextAt(title.gameObject(), "Message", {0, -100}, {kTextWidth, 70}, "再接再厉！", kBodySize);
    Text& result = TextAt(card, "Result", {0, 30}, {kTextWidth, 170}, "", kResultSize);
    TextAt(result.gameObject(), "Heading", {0, 125}, {kTextWidth, 80}, "挑战结束", kTitleSize);
    result.gameObject().SetActive(false);
    S::MakeButton(card, "Return", {0, -140}, kWideButton, "返回", S::kPositive,
               CallMaster(&MasterManager::ReturnLobbyGameOver, "Game-over return"));
    UIGameOverPanel& over = panel.AddComponent<UIGameOverPanel>();
    over.stageTitleTxt = &title;
    over.tovikGameOverTxt = &result;
}

// These two open the file's private counter and coin picture to other builders; the picture is the
// same shared sprite the counter uses.
void AddCoinCounter(GameObject& panel) { CoinCounter(panel); }
SpritePtr CoinPicture() { return CoinSprite(); }

void AddCollectEffect(GameObject& uiObj) {
    GameObject& fx = UI::CreateElement(uiObj, "EffectPanel");
    fx.GetComponent<RectTransform>()->Stretch();
    UICollectEffect& effect = fx.AddComponent<UICollectEffect>();
    // The order counts, as the sprites are told apart by position: 0 is the coin, 1 the
    // population.
    effect.m_sprite_category = {CoinSprite(), PopulationSprite()};
    GameObject& token = Object::CreateTemplate("CollectToken", effect);
    // The template is not made by UI::CreateElement, so it gets its RectTransform here.
    RectTransform& rt = token.AddComponent<RectTransform>();
    rt.sizeDelta = {kTokenSize, kTokenSize};
    Image& img = token.AddComponent<Image>();
    img.sprite = CoinSprite();
    // Copies fly across the screen and must not catch presses meant for the controls beneath them.
    img.raycastTarget = false;
    token.AddComponent<UICollectToken>();
    effect.m_tokenTemplate = &token;
}

}  // namespace scenes
