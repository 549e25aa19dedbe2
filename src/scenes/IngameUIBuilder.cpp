/*
 * Builds the widget trees of the in-run panel, the mode selection panel and the lobby button that
 * leads to it, and gives the widgets that change at run time to the panels' components as plain
 * pointers. Both panel builders switch the panel off, add its component, fill the component's
 * fields through helpers and leave the panel off. Input runs the other way: button, slider and
 * toggle callbacks hold a Handle and test it on each call, so a late call does nothing once its
 * target is gone. Child order counts in the badge, the gauge and the tutorial, where places are
 * fixed by index.
 */
#include "scenes/IngameUIBuilder.h"

#include <functional>
#include <memory>
#include <string>

#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "platform/base/Log.h"
#include "platform/locale/Localization.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/Animator.h"
#include "platform/render/Skeleton2D.h"
#include "platform/tween/Tween.h"
#include "platform/ui/SkeletonGraphic.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "screens/FeverGauge.h"
#include "screens/TovikSelectPanel.h"
#include "screens/UICastleMeterGauge.h"
#include "screens/UIIngamePanel.h"
#include "stage/Player.h"

namespace scenes {

namespace {

namespace S = Mobile::Style;

// Layout, in canvas pixels of the 720 x 1280 portrait screen; y offsets from the top
// edge are negative.
constexpr float kSafeMargin = 40;
constexpr float kBarY = -110;                 // progress bar and countdown slider
constexpr Vector2 kBarSize{480, 40};
constexpr float kBarX = -50;                  // leaves room for the percentage on its right
// Positions are centres. The bar covers x -290 to 190 and the percentage 195 to 315, so 5 px part
// them; widening the bar means moving or narrowing the percentage as well.
constexpr Vector2 kPercentPos{255, kBarY}, kPercentSize{120, 60};
// The slider uses the progress bar's row (y -90 to -130) and covers x -280 to 280, so the two
// overlap if both are shown at once.
constexpr Vector2 kSliderSize{560, 40};
constexpr float kTipY = -170;
// Spans y -135 to -205, starting 5 px under the bar row.
constexpr Vector2 kTipSize{600, 70};
// The fever row sits low: the enemy's inset takes the top right from 195 px down.
constexpr float kFeverRowY = 110;  // from the bottom
constexpr Vector2 kBadgePos{-215, kFeverRowY}, kBadgeSize{190, 64};
// The badge covers x -310 to -120 and the gauge -90 to 310, which leaves 30 px between them and
// both inside the 720 px screen (-360 to 360).
constexpr Vector2 kFeverPos{110, kFeverRowY}, kFeverSize{400, 64};
constexpr Vector2 kFeverTrack{300, 30};
constexpr float kHandHintY = 360;  // from the bottom
constexpr Vector2 kHandSize{240, 240};
constexpr Vector2 kPopupCard{580, 700};
constexpr int kTipTextSize = 48, kPercentTextSize = 40, kBadgeTextSize = 34, kHintTextSize = 44;
constexpr int kTitleSize = 56, kBodySize = 40, kSmallSize = 30, kButtonTextSize = 40;

constexpr Color kTrack{0.05f, 0.07f, 0.12f, 0.55f};
constexpr Color kFeverRed{1, 73 / 255.0f, 65 / 255.0f, 1};  // the knight's colour after a fever
constexpr Color kOutline{0.1f, 0.12f, 0.2f, 0.85f};
constexpr Color kRare{0.93f, 0.44f, 0.25f, 1};
constexpr Color kEpic{0.55f, 0.33f, 0.85f, 1};
constexpr Color kHell{0.86f, 0.2f, 0.12f, 1};
constexpr Color kModeButton{0.96f, 0.9f, 0.78f, 1};
constexpr Color kLock{0.2f, 0.16f, 0.15f, 0.96f};  // hides the button's own texts
constexpr Color kSkin{1, 0.86f, 0.72f, 1};
constexpr Color kCuff{0.29f, 0.45f, 0.85f, 1};
constexpr Color kStar{1, 0.95f, 0.65f, 0.9f};

// The countdown's colours: red when time runs out, green while there is plenty.
const ColorKeys kSliderColours{{{0.0f, Color(0.9f, 0.22f, 0.18f, 1)},
                                {0.35f, Color(0.98f, 0.7f, 0.16f, 1)},
                                {1.0f, Color(0.33f, 0.8f, 0.36f, 1)}}};

// Places an element by anchor and centre. The anchor is a fraction of the parent, so {0.5f, 0}
// measures from the middle of the bottom edge and {0, 1} from the top left corner.
GameObject& Elem(GameObject& parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
    return Mobile::Style::Place(parent, name, anchor, pos, size);
}
GameObject& Top(GameObject& parent, const char* name, Vector2 pos, Vector2 size) {
    return Elem(parent, name, {0.5f, 1}, pos, size);
}
// Fills the parent completely. A caller that wants a margin sets a negative sizeDelta afterwards,
// which is shared by the two sides: -8 leaves 4 px on each.
GameObject& Stretched(GameObject& parent, const char* name) {
    GameObject& e = UI::CreateElement(parent, name);
    e.GetComponent<RectTransform>()->Stretch();
    return e;
}

// A text that stays on one line (numbers and short labels), outlined over the game.
Text& OverlayText(GameObject& e, const std::string& s, int size) {
    Text& t = S::Label(e, s, size, Color::White());
    t.horizontalOverflow = HorizontalWrapMode::Overflow;
    Outline& o = e.AddComponent<Outline>();
    o.effectColor = kOutline;
    o.effectDistance = {2, -2};
    return t;
}

// For pictures that must not take touches: with raycastTarget off a press goes on to whatever lies
// behind, such as the button under its own marks.
Image& Decoration(GameObject& e, Color c) {
    Image& img = S::Rounded(e, c);
    img.raycastTarget = false;
    return img;
}

// Drawn once on first use and shared by the slider's ball, the stars and the hand's touch ring. It
// is white so that each user can tint it through its own colour; the radius of 31 in a 64 px
// picture keeps a pixel free around the edge.
SpritePtr CircleSprite() {
    static SpritePtr sprite = [] {
        constexpr int kSize = 64;
        Image2D img(kSize, kSize);
        img.FillCircle(kSize / 2.0f, kSize / 2.0f, kSize / 2.0f - 1, Color::White());
        return std::make_shared<const Sprite>(std::move(img), "ui-circle");
    }();
    return sprite;
}

// The tutorial's hand: a touch ring under a palm with a pointing finger.
SkeletonData2DPtr HandSkeleton() {
    // One set of bones and animations serves both hands. With the hand bone at {0, 0} the
    // fingertip is at y 0.14 + 0.56 / 2 = 0.42 and x -0.12, exactly the ring bone's position, so
    // moving one of them needs the same change in the other.
    static SkeletonData2DPtr data = [] {
        auto d = std::make_shared<SkeletonData2D>();
        d->AddBone("root");
        const int ring = d->AddBone("ring", "root", {-0.12f, 0.42f});
        const int hand = d->AddBone("hand", "root", {0, 0});
        // The order of the attachments is a contract with Hand(), whose sprite list is matched to
        // them by place: the ring first, then the four parts of the hand.
        d->AddAttachment({"ring", ring, {0, 0}, 0, {0.8f, 0.8f}, Color(1, 1, 1, 0.45f)});
        d->AddAttachment({"cuff", hand, {0.05f, -0.62f}, 0, {0.5f, 0.2f}, kCuff});
        d->AddAttachment({"palm", hand, {0.04f, -0.26f}, 0, {0.48f, 0.52f}, kSkin});
        d->AddAttachment({"finger", hand, {-0.12f, 0.14f}, 0, {0.15f, 0.56f}, kSkin});
        d->AddAttachment({"thumb", hand, {0.3f, -0.14f}, -35, {0.13f, 0.3f}, kSkin});
        // Pressing: the hand comes down onto the screen and the ring spreads.
        d->AddAnimation("touch", 0.3f)
            .TranslateKey(hand, 0, {0.06f, 0.28f})
            .TranslateKey(hand, 0.3f, {0, 0}, Interpolation::Smooth)
            .ScaleKey(ring, 0, {0.2f, 0.2f})
            .ScaleKey(ring, 0.3f, {1, 1});
        // Starts and ends in the pose in which "touch" ends, so it can follow without a jump and
        // loop; only the ring pulses, to 1.15 and back.
        d->AddAnimation("touch_idle", 0.8f)
            .TranslateKey(hand, 0, {0, 0})
            .ScaleKey(ring, 0, {1, 1})
            .ScaleKey(ring, 0.4f, {1.15f, 1.15f}, Interpolation::Smooth)
            .ScaleKey(ring, 0.8f, {1, 1}, Interpolation::Smooth);
        // Letting go: the hand lifts and the ring is gone.
        d->AddAnimation("untouch", 0.3f)
            .TranslateKey(hand, 0, {0, 0})
            .TranslateKey(hand, 0.3f, {0.06f, 0.28f}, Interpolation::Smooth)
            .ScaleKey(ring, 0, {1, 1})
            .ScaleKey(ring, 0.2f, {0, 0});
        // Takes over the lifted pose {0.06, 0.28} that "untouch" ends in and sways up by 0.06 and
        // back. The ring is kept at scale 0, since no finger is on the screen.
        d->AddAnimation("untouch_idle", 0.8f)
            .TranslateKey(hand, 0, {0.06f, 0.28f})
            .TranslateKey(hand, 0.4f, {0.06f, 0.34f}, Interpolation::Smooth)
            .TranslateKey(hand, 0.8f, {0.06f, 0.28f}, Interpolation::Smooth)
            .ScaleKey(ring, 0, {0, 0});
        return SkeletonData2DPtr(d);
    }();
    return data;
}

// Puts the skeleton's animation and its drawing on one object. With unscaled set it runs on real
// time; the hint's hand follows game time instead and slows with it.
SkeletonAnimation2D& Hand(GameObject& parent, const char* name, Vector2 pos, bool unscaled) {
    GameObject& h = Elem(parent, name, {0.5f, 0.5f}, pos, kHandSize);
    auto& anim = h.AddComponent<SkeletonAnimation2D>();
    anim.unscaledTime = unscaled;  // the pop-up plays while time all but stands still
    anim.SetSkeletonData(HandSkeleton());
    auto& g = h.AddComponent<SkeletonGraphic>();
    // The 240 px box shows 2.2 units, about 109 px per unit or 1.1 units each way from the middle.
    // The highest point is the ring at its widest, 0.42 + 0.4 * 1.15 = 0.88, so it stays inside.
    g.pixelsPerUnit = kHandSize.x / 2.2f;
    // One sprite for each attachment of HandSkeleton(), in the same order: the circle for the
    // ring, rounded boxes for cuff, palm, finger and thumb. Adding an attachment there needs an
    // entry here.
    g.attachmentSprites = {CircleSprite(), S::RoundedSprite(), S::RoundedSprite(), S::RoundedSprite(),
                           S::RoundedSprite()};
    return anim;
}

// An animator that pops its target up (scale overshoot) on the trigger "PopUp", in real time.
void PopUpAnimator(GameObject& obj, const std::string& path, float from) {
    // The path names the child to scale, and an empty path means the object itself. With from =
    // 0.2 the target grows from 0.2 to 1.06 in 0.18 s and settles at 1 by 0.3 s; it plays once per
    // trigger.
    auto clip = std::make_shared<AnimationClip>("PopUp", 0.3f, false);
    clip->ScaleKey(path, 0, Vector3(from))
        .ScaleKey(path, 0.18f, Vector3(1.06f), Interpolation::Smooth)
        .ScaleKey(path, 0.3f, Vector3(1), Interpolation::Smooth);
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddTrigger("PopUp");
    ctl->AddState("Idle", nullptr);
    ctl->AddState("PopUp", clip);
    // The transition leaves from any state, and ToSelf includes "PopUp" itself, so a trigger that
    // comes while the clip still runs starts it again from the small scale.
    ctl->AddAnyStateTransition("PopUp").If("PopUp").ToSelf();
    auto& anim = obj.AddComponent<Animator>();
    anim.updateMode = AnimatorUpdateMode::UnscaledTime;
    anim.SetController(ctl);
}

// The kit's button with this screen's text size and a choice of press effect. The label is found
// by the name "Label"; if there is none, the button is still returned, only without the one-line
// setting.
Button& KitButton(GameObject& parent, const char* name, Vector2 pos, Vector2 size, const std::string& label, Color c,
                  std::function<void()> onClick, Selectable::Transition transition = Selectable::Transition::Scale) {
    Button& button = S::MakeButton(parent, name, pos, size, label, c, std::move(onClick), kButtonTextSize);
    button.transition = transition;
    if (Transform* l = button.transform().Find("Label"))
        if (Text* t = l->gameObject().GetComponent<Text>()) t->horizontalOverflow = HorizontalWrapMode::Overflow;
    return button;
}

// A bar of the top row: a dark rounded track with a fill inset by a few pixels.
Image& BarFill(GameObject& bar, const char* name, Color c) {
    GameObject& f = Stretched(bar, name);
    RectTransform& rt = *f.GetComponent<RectTransform>();
    rt.sizeDelta = {-8, -8};
    Image& img = f.AddComponent<Image>();
    // The fill is cut horizontally by its fill amount rather than resized, so its rect stays at
    // the full inner size (472 x 32 in a 480 x 40 bar) whatever the progress.
    img.type = Image::Type::Filled;
    img.fillMethod = Image::FillMethod::Horizontal;
    img.color = c;
    img.raycastTarget = false;
    return img;
}

void BuildProgressBar(GameObject& panel, UIIngamePanel& ingame) {
    GameObject& bar = Top(panel, "GameProgressBar", {kBarX, kBarY}, kBarSize);
    Decoration(bar, kTrack);
    Image& inner = BarFill(bar, "Inner", S::kPositive);
    inner.SetFillAmount(0);
    bar.AddComponent<UICastleMeterGauge>().m_innerGauge = &inner;
    ingame.gameProgressBarObj = &bar;

    // The percentage is a child of the panel and not of the bar, so switching the bar's object off
    // does not hide it.
    GameObject& pct = Top(panel, "TimekeepingPercent", kPercentPos, kPercentSize);
    ingame.timekeepingPercentTxt = &OverlayText(pct, "0%", kPercentTextSize);
}

void BuildCountdownSlider(GameObject& panel, UIIngamePanel& ingame) {
    GameObject& s = Top(panel, "TovikTimeLimitedSlider", {0, kBarY}, kSliderSize);
    Decoration(s, kTrack);
    GameObject& area = Stretched(s, "FillArea");
    area.GetComponent<RectTransform>()->sizeDelta = {-8, -8};
    GameObject& fill = Stretched(area, "Fill");
    Image& fillImg = S::Rounded(fill, kSliderColours.Evaluate(1));
    fillImg.raycastTarget = false;
    GameObject& handleArea = Stretched(s, "HandleArea");
    GameObject& ball = UI::CreateElement(handleArea, "Ball");
    RectTransform& brt = *ball.GetComponent<RectTransform>();
    // Both anchors sit on the right edge and span the full height, so the size adds to the
    // parent's height only: 40 + 24 = 64 px high and 40 + 24 = 64 px wide, a square that stands
    // out 12 px above and below the track.
    brt.anchorMin = {1, 0};
    brt.anchorMax = {1, 1};
    brt.sizeDelta = {kSliderSize.y + 24, 24};
    Image& ballImg = ball.AddComponent<Image>();
    ballImg.sprite = CircleSprite();
    ballImg.preserveAspect = true;
    ballImg.color = kSliderColours.Evaluate(1);
    ballImg.raycastTarget = false;
    Slider& slider = s.AddComponent<Slider>();
    slider.interactable = false;  // shows the time; the player does not set it
    slider.transition = Selectable::Transition::None;
    slider.fillRect = fill.GetComponent<RectTransform>();
    slider.handleRect = &brt;
    // Starts full without calling the listener, which is not subscribed yet. For that reason the
    // fill and the ball were given the colour for 1 by hand above; a different start value needs
    // the same change there.
    slider.SetValueWithoutNotify(1);
    Handle<UIIngamePanel> h(ingame);
    slider.onValueChanged.Subscribe([h](float f) { if (h) h->OnTovikLimitedSliderChange(f); });
    ingame.tovikTimeLimitedSlider = &slider;
    ingame.tovikTimeLimitedImg = &fillImg;
    ingame.tovikTimeLimitedBallImg = &ballImg;
    // The panel recolours from the same keys that gave the first colours, so the first change of
    // the value brings no jump.
    ingame.sliderGradient = kSliderColours;
}

void BuildFeverRow(GameObject& panel) {
    // The badge: child 1 the rare mark, child 2 the epic mark.
    GameObject& badge = Elem(panel, "StageCategory", {0.5f, 0}, kBadgePos, kBadgeSize);
    // An empty element that holds place 0, so that the rare mark is child 1 and the epic mark
    // child 2. Removing it would shift both.
    Stretched(badge, "Shine");
    GameObject& rare = Stretched(badge, "Rare");
    Decoration(rare, kRare);
    GameObject& epic = Stretched(badge, "Epic");
    Decoration(epic, kEpic);
    Text& rareText = OverlayText(Stretched(rare, "Text"), "", kBadgeTextSize);
    Text& epicText = OverlayText(Stretched(epic, "Text"), "", kBadgeTextSize);
    badge.SetActive(false);

    // The gauge: child 0 its track, child 1 its label, child 2 "FeverInner", coloured by the knight.
    GameObject& gauge = Elem(panel, "FeverGauge", {0.5f, 0}, kFeverPos, kFeverSize);
    gauge.AddComponent<CanvasGroup>();
    // The track is pushed to the right end of the gauge: 400 / 2 - 300 / 2 = 50, so it covers x
    // -100 to 200. The label's centre is then 50 - 150 - 48 = -148, and its 86 px end 5 px before
    // the track.
    const float trackX = kFeverSize.x / 2 - kFeverTrack.x / 2;
    GameObject& track = Elem(gauge, "Track", {0.5f, 0.5f}, {trackX, 0}, kFeverTrack);
    Decoration(track, kTrack);
    GameObject& label = Elem(gauge, "Label", {0.5f, 0.5f}, {trackX - kFeverTrack.x / 2 - 48, 0}, {86, kFeverSize.y});
    OverlayText(label, Localization::Get("UIFever"), kBadgeTextSize);
    GameObject& inner = Elem(gauge, "FeverInner", {0.5f, 0.5f}, {trackX, 0}, kFeverTrack - Vector2(8, 8));
    Image& innerImg = inner.AddComponent<Image>();
    innerImg.type = Image::Type::Filled;
    innerImg.fillMethod = Image::FillMethod::Horizontal;
    innerImg.color = kFeverRed;
    innerImg.raycastTarget = false;
    innerImg.SetFillAmount(0);
    FeverGauge& fever = gauge.AddComponent<FeverGauge>();
    fever.m_stageCategory = &badge;

    // Needs the UIIngamePanel to be on the panel already; BuildIngamePanel adds it before it calls
    // this.
    UIIngamePanel* ingame = panel.GetComponent<UIIngamePanel>();
    ingame->rareText = &rareText;
    ingame->epicText = &epicText;
}

// A soft band: a small picture of colours from top to bottom, stretched over the
// element (a kept picture, so a wide band costs one copy, not a blend worked out per pixel).
SpritePtr BandSprite(Color top, Color bottom, const char* name) {
    constexpr int kRows = 64;
    Image2D img(2, kRows);
    for (int y = 0; y < kRows; ++y) {
        // Samples the middle of each row, so the first row is at 0.5 / 64 and the last at 63.5 /
        // 64 of the way; the end colours are approached but not reached exactly.
        const Color c = Color::Lerp(top, bottom, (y + 0.5f) / kRows);
        img.FillRect(0, y, 2, 1, c);
    }
    return std::make_shared<const Sprite>(std::move(img), name);
}

void BuildGlowAndFire(GameObject& panel, UIIngamePanel& ingame) {
    // Centred 70 px below the top edge with a height of 140, so the band starts exactly at the
    // edge and fades out downwards. The hell fire mirrors this at the bottom: centre 170, height
    // 340, clear at its upper end.
    GameObject& glow = Elem(panel, "Glow", {0.5f, 1}, {0, -70}, {720, 140});
    Image& g = glow.AddComponent<Image>();
    g.sprite = BandSprite(Color(1, 0.93f, 0.7f, 0.32f), Color(1, 0.93f, 0.7f, 0), "ui-glow");
    g.raycastTarget = false;
    ingame.glowObj = &glow;

    GameObject& fire = Elem(panel, "HellFire", {0.5f, 0}, {0, 170}, {720, 340});
    Image& f = fire.AddComponent<Image>();
    f.sprite = BandSprite(Color(1, 0.35f, 0.08f, 0), Color(0.85f, 0.1f, 0.05f, 0.55f), "ui-hellfire");
    f.raycastTarget = false;
    fire.SetActive(false);
    ingame.hellFireObj = &fire;

    // The stars over an epic tower's night sky, twinkling each at its own pace.
    GameObject& stars = Stretched(panel, "StarParticle");
    const Vector2 kStars[] = {{-290, -330}, {-170, -400}, {-40, -350}, {90, -420}, {230, -340},
                              {300, -470}, {-250, -520}, {160, -540}};
    for (size_t i = 0; i < std::size(kStars); ++i) {
        // Stars 0, 3 and 6 are 14 px wide, the others 9 px.
        GameObject& s = Elem(stars, "Star", {0.5f, 1}, kStars[i], Vector2(i % 3 == 0 ? 14.0f : 9.0f));
        Image& img = s.AddComponent<Image>();
        img.sprite = CircleSprite();
        img.color = kStar;
        img.raycastTarget = false;
        Handle<Image> h(img);
        // Swings the opacity between the start value 0.9 and 0.15 for ever. One swing takes 0.9 s
        // for star 0 and 0.9 + 0.23 * 7 = 2.51 s for star 7, so they drift out of step. As the
        // loop has no end of its own, both functions test the handle before they touch the image.
        Tween::Float([h] { return h ? h->color.a : 0.0f; }, [h](float a) { if (h) h->color.a = a; }, 0.15f,
                     0.9f + 0.23f * static_cast<float>(i))
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::InOutSine)
            .SetTarget(img);
    }
    stars.SetActive(false);
    ingame.m_starParticle = &stars;
}

void BuildTutorial(GameObject& panel, UIIngamePanel& ingame) {
    GameObject& tuto = Stretched(panel, "Tutorial");
    tuto.AddComponent<CanvasGroup>();
    // Empty, but it keeps place 0 so that the hint and the pop-up stay at places 1 and 2.
    Stretched(tuto, "Frame");  // child 0

    // Child 1: the hand hint, low on the screen, over the knight's feet.
    GameObject& hint = Elem(tuto, "HandHint", {0.5f, 0}, {0, kHandHintY}, {720, 400});
    ingame.m_skeletonHandTuto = &Hand(hint, "Hand", {0, 60}, false);
    // Outlined with no pill behind: the hint is drawn every frame of the run's first seconds.
    ingame.m_text_handTuto =
        &OverlayText(Elem(hint, "Text", {0.5f, 0.5f}, {0, -120}, {400, 84}), Localization::Get("UIHoldToMove"),
                     kHintTextSize);

    // Child 2: the pop-up lesson, which holds the game still until it is confirmed.
    GameObject& popup = Stretched(tuto, "Popup");
    // Comes before the card so that it is drawn behind it. Unlike the decorations it keeps its
    // raycast target, so it catches touches beside the card.
    GameObject& dim = Stretched(popup, "Dim");
    dim.AddComponent<Image>().color = S::kDim;
    GameObject& card = Elem(popup, "Card", {0.5f, 0.5f}, {0, 0}, kPopupCard);
    S::Rounded(card, S::kPanel);
    S::Label(Elem(card, "Title", {0.5f, 0.5f}, {0, 270}, {500, 90}), Localization::Get("UITutorialTitle"), kTitleSize,
             S::kInk);
    GameObject& stage = Elem(card, "Stage", {0.5f, 0.5f}, {0, 60}, {300, 280});
    Decoration(stage, Color(0.56f, 0.72f, 0.88f, 1));
    ingame.m_skeletonPopupTuto = &Hand(stage, "Hand", {0, 0}, true);
    ingame.m_text_popupTuto =
        &S::Label(Elem(card, "Text", {0.5f, 0.5f}, {0, -140}, {500, 80}), Localization::Get("UIHoldToMove"), kBodySize,
                  S::kInk);
    Handle<UIIngamePanel> h(ingame);
    // Uses the colour tint because the animator added below drives this button's scale, and the
    // scale effect of a press would work on the same value.
    Button& confirm = KitButton(card, "Confirm", {0, -260}, {360, S::kButtonHeight}, Localization::Get("UITutorialConfirm"),
                                S::kPositive, [h] { if (h) h->ConfirmTutorial(); }, Selectable::Transition::ColorTint);
    PopUpAnimator(confirm.gameObject(), "", 0.2f);
    ingame.m_tutoConfirmBtn = &confirm;
    PopUpAnimator(popup, "Card", 0.85f);
    // Hidden on its own as well as with the whole tutorial: switching the tutorial on shows only
    // the hand hint, and the pop-up needs a second switch.
    popup.SetActive(false);
    tuto.SetActive(false);
    ingame.m_objTutorial = &tuto;
}

// One sub-mode's button of the selector, with its mark, best record, hell fire and lock.
struct ModeButton {
    // These point to objects owned by the scene. The struct only carries them from BuildModeButton
    // to BuildTovikSelectPanel, which copies them into the selector's fields.
    GameObject* selected;
    Text* best;
    GameObject* hellFire;
    GameObject* lock;
};

// Mode 1 gets the limited texts and any other value the timekeeping ones; the callers pass 1 and
// 2. The same number goes to OnTovikModeSelected on a press. The button's own label stays empty,
// since name, description and record are separate texts.
ModeButton BuildModeButton(GameObject& card, TovikSelectPanel& sel, int mode, float y) {
    const char* name = mode == 1 ? "LimitedButton" : "TimekeepingButton";
    Handle<TovikSelectPanel> h(sel);
    Button& b = KitButton(card, name, {0, y}, {560, 210}, "", kModeButton, [h, mode] {
        if (h) h->OnTovikModeSelected(mode);
    });
    GameObject& obj = b.gameObject();
    ModeButton m{};
    // The hell fire: a burning strip along the button's foot.
    GameObject& fire = Elem(obj, "HellFire", {0.5f, 0}, {0, 20}, {540, 28});
    Image& fi = Decoration(fire, Color::White());
    Gradient& fg = fire.AddComponent<Gradient>();
    fg.direction = Gradient::Direction::Horizontal;
    fg.from = Color(1, 0.62f, 0.1f, 1);
    fg.to = kHell;
    (void)fi;
    fire.SetActive(false);
    m.hellFire = &fire;

    S::Label(Elem(obj, "Name", {0.5f, 0.5f}, {0, 56}, {500, 64}),
             Localization::Get(mode == 1 ? "TovikLimitedName" : "TovikTimekeepingName"), 48, S::kInk)
        .horizontalOverflow = HorizontalWrapMode::Overflow;
    S::Label(Elem(obj, "Desc", {0.5f, 0.5f}, {0, 2}, {520, 44}),
             Localization::Get(mode == 1 ? "TovikLimitedDesc" : "TovikTimekeepingDesc"), kSmallSize, S::kInk)
        .horizontalOverflow = HorizontalWrapMode::Overflow;
    Text& best = S::Label(Elem(obj, "Best", {0.5f, 0.5f}, {0, -50}, {500, 48}), "", 34, kRare);
    best.horizontalOverflow = HorizontalWrapMode::Overflow;
    // Without a record there is nothing to show, so the line starts empty and hidden; whoever sets
    // the text must also switch its object on.
    best.gameObject().SetActive(false);
    m.best = &best;

    // Anchored to the button's top right corner: 70 - 120 / 2 leaves 10 px to the right edge and
    // 30 - 48 / 2 leaves 6 px to the top.
    GameObject& mark = Elem(obj, "Selected", {1, 1}, {-70, -30}, {120, 48});
    Decoration(mark, S::kPositive);
    S::Label(Stretched(mark, "Text"), Localization::Get("TovikSelected"), kSmallSize, S::kButtonText)
        .horizontalOverflow = HorizontalWrapMode::Overflow;
    mark.SetActive(false);
    m.selected = &mark;

    // The lock lets the press through: the selector says why the mode is closed.
    GameObject& lock = Stretched(obj, "HellLock");
    // Added last so that it covers the texts, the mark and the fire. Decoration() takes it out of
    // the touch test, which is how the press still reaches the button beneath.
    Decoration(lock, kLock);
    S::Label(Elem(lock, "Title", {0.5f, 0.5f}, {0, 30}, {500, 60}), Localization::Get("TovikHellLocked"), 44,
             Color::White())
        .horizontalOverflow = HorizontalWrapMode::Overflow;
    S::Label(Elem(lock, "Condition", {0.5f, 0.5f}, {0, -30}, {520, 44}),
             Localization::Get(mode == 1 ? "TovikHellLockedLimited" : "TovikHellLockedTimekeeping"), kSmallSize,
             Color::White())
        .horizontalOverflow = HorizontalWrapMode::Overflow;
    lock.SetActive(false);
    m.lock = &lock;
    return m;
}

}  // namespace

void BuildIngamePanel(GameObject& panel) {
    panel.SetActive(false);  // wired before its first show
    // The component has to come before the helpers, which write into it. The order of the calls is
    // also the drawing order: glow, fire and stars lie at the back, the tutorial in front of the
    // gauges.
    UIIngamePanel& ingame = panel.AddComponent<UIIngamePanel>();
    BuildGlowAndFire(panel, ingame);
    BuildProgressBar(panel, ingame);
    BuildCountdownSlider(panel, ingame);
    GameObject& tip = Top(panel, "TovikModeTip", {0, kTipY}, kTipSize);
    ingame.tovikModeTip = &OverlayText(tip, "", kTipTextSize);
    BuildFeverRow(panel);
    BuildTutorial(panel, ingame);
}

void BuildTovikSelectPanel(GameObject& panel) {
    panel.SetActive(false);
    TovikSelectPanel& sel = panel.AddComponent<TovikSelectPanel>();
    Handle<TovikSelectPanel> h(sel);
    // Fills the screen behind the card and keeps its raycast target, so touches beside the card do
    // not reach what lies under the panel.
    Image& backdrop = Stretched(panel, "Backdrop").AddComponent<Image>();
    backdrop.color = Color(0.05f, 0.07f, 0.12f, 0.6f);

    GameObject& card = Elem(panel, "Card", {0.5f, 0.5f}, {0, -30}, {640, 1000});
    S::Rounded(card, S::kPanel);
    S::Label(Elem(card, "Title", {0.5f, 0.5f}, {0, 420}, {560, 90}), Localization::Get("TovikSelectTitle"), 60, S::kInk);
    // With a height of 210 the buttons cover y 125 to 335 and -110 to 100, leaving 25 px between
    // them; the hell row begins at -145.
    ModeButton limited = BuildModeButton(card, sel, 1, 230);
    ModeButton keeping = BuildModeButton(card, sel, 2, -5);
    sel.limitedSelected = limited.selected;
    sel.timekeepingSelected = keeping.selected;
    sel.limitedMaxHeightTxt = limited.best;
    sel.keepingTimeBestTxt = keeping.best;
    sel.mode1HellFire = limited.hellFire;
    sel.mode2HellFire = keeping.hellFire;
    sel.limitedHellLockObj = limited.lock;
    sel.timekeepingHellLockObj = keeping.lock;

    // The hell switch: a check box with its name and what it takes away.
    GameObject& row = Elem(card, "HellRow", {0.5f, 0.5f}, {0, -195}, {560, 100});
    GameObject& box = Elem(row, "HellToggle", {0, 0.5f}, {50, 0}, {76, 76});
    S::Rounded(box, S::kNegative);
    Toggle& toggle = box.AddComponent<Toggle>();
    toggle.transition = Selectable::Transition::Scale;
    GameObject& check = Elem(box, "Check", {0.5f, 0.5f}, {0, 0}, {52, 52});
    Image& checkImg = Decoration(check, kHell);
    // The toggle shows the check mark only while it is on.
    toggle.graphic = &checkImg;
    // The switch is set to off before the listener is subscribed and without a notice, so building
    // the panel never calls OnHellModeToggleChange.
    toggle.SetIsOnWithoutNotify(false);
    toggle.onValueChanged.Subscribe([h](bool on) { if (h) h->OnHellModeToggleChange(on); });
    sel.hellToggle = &toggle;
    // Centre and width are chosen together so that both lines start at x 100: 250 - 300 / 2 here
    // and 270 - 340 / 2 for the description. The box ends at 88, so 12 px remain.
    Text& hellName = S::Label(Elem(row, "Name", {0, 0.5f}, {250, 18}, {300, 56}), Localization::Get("TovikHellMode"), 44, kHell);
    hellName.alignment = TextAnchor::MiddleLeft;
    hellName.horizontalOverflow = HorizontalWrapMode::Overflow;
    Text& hellDesc = S::Label(Elem(row, "Desc", {0, 0.5f}, {270, -28}, {340, 40}), Localization::Get("TovikHellDesc"),
                              kSmallSize, S::kInk);
    hellDesc.alignment = TextAnchor::MiddleLeft;
    hellDesc.horizontalOverflow = HorizontalWrapMode::Overflow;

    KitButton(card, "StartButton", {0, -330}, {480, S::kButtonHeight}, Localization::Get("TovikStart"), S::kPositive,
              [h] { if (h) h->OnGameStartBtnClick(); });
    GameObject& tip = Elem(card, "UnselectedTip", {0.5f, 0.5f}, {0, -440}, {560, 60});
    S::Label(tip, Localization::Get("TovikUnselectedTip"), 34, kHell).horizontalOverflow = HorizontalWrapMode::Overflow;
    tip.SetActive(false);
    sel.unselectedTipObj = &tip;

    // Back to stage play: the stage's own tower is built again.
    GameObject& corner = Elem(panel, "TopLeft", {0, 1}, {kSafeMargin + 95, -kSafeMargin - 48}, {190, 96});
    KitButton(corner, "BackButton", {0, 0}, {190, 96}, Localization::Get("UIBack"), S::kNegative,
              [h] { if (h) h->BackToLobby(); });
}

void AddLobbyTovikButton(GameObject& lobby) {
    constexpr Vector2 kSize{190, 96};
    // Sits one button height and 20 px below the corner slot: the centre is at -40 - 144 - 20 =
    // -204 and the lower edge at -252. The minors' banner hangs from -276, 24 px further down, so
    // a move here must keep clear of kTipOffset in ForChildrenBuilder.cpp.
    GameObject& corner = Elem(lobby, "TovikCorner", {0, 1}, {kSafeMargin + kSize.x / 2, -kSafeMargin - kSize.y * 1.5f - 20}, kSize);
    // Below the minors' banner, which hangs under the corner buttons.
    GameObject& tip = Elem(lobby, "TovikModeLockTip", {0.5f, 1}, {0, -410}, {560, 80});
    Decoration(tip, Color(0.05f, 0.07f, 0.12f, 0.6f));
    OverlayText(Stretched(tip, "Text"), Localization::Get("TovikModeLockTip"), 36);
    tip.SetActive(false);
    // The tip is built before the button because the press captures this handle; a handle rather
    // than a reference, since the delayed call below runs after the press has returned.
    Handle<GameObject> tipH(tip);
    KitButton(corner, "TovikButton", {0, 0}, kSize, Localization::Get("TovikModeBtn"), kRare, [tipH] {
        // The challenge opens from stage 6 on; before that the tip says so for a while.
        GameMgr* g = GameMgr::getInstance();
        // Stage 5 still gets the tip and stage 6 opens the selector. Without a GameMgr the press
        // also falls through to the tip.
        if (g && g->_CurrentStage() > 5) {
            MasterManager* m = MasterManager::Find();
            if (m) m->ShowTovikSelect();
            else Log::Error("Lobby challenge button: no MasterManager on an object \"MasterManager\"");
            return;
        }
        if (!tipH) return;
        tipH->SetActive(true);
        Mobile::DelayedCall(2.5f, [tipH] { if (tipH) tipH->SetActive(false); }, *tipH->GetComponent<RectTransform>());
    });
}

}  // namespace scenes
