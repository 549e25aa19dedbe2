/*
 * Assembles the prize roulette on a given panel: dimmed backdrop, coin counter, card, four prize
 * slots, twinkle, clear reward and buttons. The UIRoulette component is added early, and the later
 * steps store in it the transforms, texts, pictures and animation it works with. Presses travel
 * the other way, from the buttons through a handle to RouletteGo or Next. Several parts are known
 * by child index, in the slots as in the button group, so children must be created in the order
 * given here.
 */
#include "scenes/UIRouletteBuilder.h"

#include <memory>
#include <string>

#include "content/RouletteArt.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/Skeleton2D.h"
#include "platform/ui/SkeletonGraphic.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "scenes/EndPanelsBuilder.h"
#include "screens/MasterUIManager.h"
#include "screens/UINoThanks.h"
#include "screens/UIRoulette.h"

namespace scenes {

namespace {

namespace S = Mobile::Style;

// Layout, in canvas pixels of the 720 x 1280 portrait screen; offsets from the card's centre.
constexpr float kCardWidth = 620, kCardHeight = 940, kCardY = 20;
constexpr float kTextWidth = 540;
constexpr int kTitleSize = 60, kBodySize = 32, kAmountSize = 40, kRewardSize = 40, kButtonTextSize = 40;
constexpr float kTitleY = 400, kSubtitleY = 335;
// A step of 244 leaves 24 px between the 220 px tiles. A lit highlight is 240 px wide and still
// stops 14 px short of the neighbouring tile.
constexpr float kGridY = 55, kSlotSize = 220, kSlotStep = 244;  // four slots, two by two
constexpr float kHighlightGrow = 20;
// Measured from the slot's centre, the picture spans -48 to 84 and the amount's box -100 to -44,
// both inside the tile's 110 px half height.
constexpr float kPictureSize = 132, kPictureY = 18, kAmountY = -72;
constexpr float kTickSize = 96;
constexpr float kRewardY = -245, kRewardIcon = 48;
constexpr float kButtonsY = -355;
constexpr Vector2 kWideButton{480, S::kButtonHeight};
constexpr Vector2 kVideoMark{72, 52};
// Gives -470 - 70 = -540 from the card's centre, 70 px under the card's lower edge.
constexpr float kSkipY = -kCardHeight / 2 - 70;  // below the card, on the dimmed game
constexpr float kTwinklePixelsPerUnit = 100;

constexpr Color kBackdrop{0.05f, 0.07f, 0.12f, 0.6f};
constexpr Color kTile{0.95f, 0.88f, 0.74f, 1};
constexpr Color kHighlight{1.0f, 0.80f, 0.24f, 1};
constexpr Color kWonShade{0.12f, 0.09f, 0.07f, 0.55f};
constexpr Color kCoinText{0.80f, 0.50f, 0.06f, 1};
constexpr Color kSkipOutline{0.1f, 0.12f, 0.2f, 0.6f};

// Slots go round clockwise from the top left, so the highlight runs in a circle.
constexpr Vector2 kSlotAt[UIRoulette::kSlotCount] = {
    {-kSlotStep / 2, kSlotStep / 2}, {kSlotStep / 2, kSlotStep / 2}, {kSlotStep / 2, -kSlotStep / 2}, {-kSlotStep / 2, -kSlotStep / 2}};

// The spin button's picture by spins made.
const char* const kSpinLabels[UIRoulette::kMaxTries] = {"开始旋转", "再转一次", "最后一次"};

Text& TextAt(GameObject& parent, const char* name, Vector2 pos, Vector2 size, const std::string& s, int fontSize,
             Color color = S::kInk) {
    return S::Label(S::Place(parent, name, pos, size), s, fontSize, color);
}

// The slots pop by scale: their tiles are one-piece pictures, which scale without seams.
Image& Tile(GameObject& e, float size, Color color) {
    // Both pictures are made on the first call and shared by all tiles after that; the colour
    // comes from each Image, so one shape serves tile, highlight and won mark.
    static SpritePtr slot = content::RoundedTilePicture(static_cast<int>(kSlotSize), static_cast<int>(kSlotSize), S::kCornerRadius);
    static SpritePtr grown = content::RoundedTilePicture(static_cast<int>(kSlotSize + kHighlightGrow),
                                                         static_cast<int>(kSlotSize + kHighlightGrow), S::kCornerRadius + 6);
    Image& img = e.AddComponent<Image>();
    // The size just selects the picture and does not resize the element, so it must match the size
    // given to Place: 220 takes the slot picture, 240 the grown one.
    img.sprite = size > kSlotSize ? grown : slot;
    img.color = color;
    img.raycastTarget = false;
    return img;
}

// Takes no touches, so a picture laid over a button, such as the video mark, lets the press
// through to it. The aspect is kept, so a sprite that is not of the box's shape is not stretched.
Image& Picture(GameObject& parent, const char* name, Vector2 pos, Vector2 size, SpritePtr sprite) {
    Image& img = S::Place(parent, name, pos, size).AddComponent<Image>();
    img.sprite = std::move(sprite);
    img.preserveAspect = true;
    img.raycastTarget = false;
    return img;
}

// Sparkles round a slot: "off" hides them, "get_twinkle" bursts them out with a turn,
// "idle" lets them breathe in turns.
SkeletonData2DPtr Twinkle() {
    // The sparks all hang on the root bone, so scaling the root shows, hides or bursts the whole
    // ring, while keys on single bones make the sparks differ.
    auto data = std::make_shared<SkeletonData2D>();
    const int root = data->AddBone("root");
    struct Spark {
        const char* name;
        Vector2 at;
        float size;
    };
    // Positions are in skeleton units, drawn at 100 px each: "right" at 1.20 sits 120 px from the
    // centre, on the edge of the 240 px highlight.
    const Spark sparks[] = {{"topLeft", {-1.04f, 1.00f}, 0.80f},  {"topRight", {1.08f, 1.04f}, 0.56f},
                            {"right", {1.20f, 0.12f}, 0.42f},     {"bottomRight", {1.00f, -1.02f}, 0.74f},
                            {"bottomLeft", {-1.08f, -0.98f}, 0.48f}, {"left", {-1.20f, 0.32f}, 0.38f},
                            {"top", {0.06f, 1.20f}, 0.46f}};
    const Color gold{1.0f, 0.97f, 0.80f, 1}, white{1, 1, 1, 1};
    std::vector<int> bones;
    for (size_t i = 0; i < std::size(sparks); ++i) {
        const int b = data->AddBone(sparks[i].name, "root", sparks[i].at);
        bones.push_back(b);
        data->AddAttachment({sparks[i].name, b, {0, 0}, 0, {sparks[i].size, sparks[i].size}, i % 2 ? white : gold});
    }
    // Each animation gets all its keys before the next one is added, so no reference is used after
    // a later AddAnimation call.
    Animation2D& off = data->AddAnimation("off", 0.05f);
    off.ScaleKey(root, 0, {0, 0}).ScaleKey(root, 0.05f, {0, 0});
    Animation2D& get = data->AddAnimation("get_twinkle", 0.5f);
    // The burst overshoots: from 0.3 up to 1.15 at 0.3 s, then back to full size at 0.5 s, while
    // each spark turns from -90 degrees to upright.
    get.ScaleKey(root, 0, {0.3f, 0.3f}).ScaleKey(root, 0.3f, {1.15f, 1.15f}).ScaleKey(root, 0.5f, {1, 1});
    for (int b : bones) get.RotateKey(b, 0, -90).RotateKey(b, 0.5f, 0);
    Animation2D& idle = data->AddAnimation("idle", 1.2f);
    for (size_t i = 0; i < bones.size(); ++i) {
        // Neighbours breathe in opposition: spark 0 goes 0.45, 1, 0.45 while spark 1 goes 1, 0.45,
        // 1. The scale ends where it began, so a repeat does not jump in size.
        const float small = i % 2 ? 1.0f : 0.45f, big = i % 2 ? 0.45f : 1.0f;
        idle.ScaleKey(bones[i], 0, {small, small}).ScaleKey(bones[i], 0.6f, {big, big}).ScaleKey(bones[i], 1.2f, {small, small});
        idle.RotateKey(bones[i], 0, 0).RotateKey(bones[i], 1.2f, 45);
    }
    return data;
}

// Builds slot i and enters it in the roulette under the same index. The index also picks the place
// in kSlotAt, so 2 is the bottom right slot, at (122, -122), and counting up moves clockwise.
GameObject& Slot(GameObject& grid, int i, UIRoulette& roulette) {
    const std::string name = "Slot" + std::to_string(i);
    GameObject& slot = S::Place(grid, name.c_str(), kSlotAt[i], {kSlotSize, kSlotSize});
    Tile(slot, kSlotSize, kTile);
    // 0: the highlight, a gold tile a little larger than the slot.
    GameObject& hl = S::Place(slot, "Highlight", {0, 0}, {kSlotSize + kHighlightGrow, kSlotSize + kHighlightGrow});
    Tile(hl, kSlotSize + kHighlightGrow, kHighlight);
    hl.SetActive(false);
    // 1: the face: its picture and the amount.
    GameObject& face = S::Place(slot, "Face", {0, 0}, {kSlotSize, kSlotSize});
    Picture(face, "Picture", {0, kPictureY}, {kPictureSize, kPictureSize}, CoinPicture());
    TextAt(face, "Amount", {0, kAmountY}, {kSlotSize - 20, 56}, "", kAmountSize, kCoinText);
    // 2: the won mark: the slot dimmed, its prize still readable, a tick stamped on it.
    GameObject& mark = S::Place(slot, "WonMark", {0, 0}, {kSlotSize, kSlotSize});
    Tile(mark, kSlotSize, kWonShade);
    Picture(mark, "Tick", {0, kPictureY}, {kTickSize, kTickSize}, content::TickPicture());
    mark.SetActive(false);
    roulette.m_prizeTransform[static_cast<size_t>(i)] = &slot.transform();
    return slot;
}

}  // namespace

void BuildRoulettePanel(GameObject& panel, MasterUIManager& ui) {
    GameObject& bg = UI::CreateElement(panel, "Backdrop");
    bg.GetComponent<RectTransform>()->Stretch();
    bg.AddComponent<Image>().color = kBackdrop;  // also keeps touches off the game behind
    AddCoinCounter(panel);  // the prizes' coins fly to it

    // Has to exist before the slots are built, because Slot writes each transform into it.
    UIRoulette& roulette = panel.AddComponent<UIRoulette>();
    roulette.m_uiManager = &ui;
    roulette.m_sprite_coin = CoinPicture();
    roulette.m_sprite_skins = content::HelmetPictures();

    GameObject& card = S::Place(panel, "Card", {0, kCardY}, {kCardWidth, kCardHeight});
    S::Rounded(card, S::kPanel);
    TextAt(card, "Title", {0, kTitleY}, {kTextWidth, 90}, "幸运转盘", kTitleSize);
    TextAt(card, "Subtitle", {0, kSubtitleY}, {kTextWidth, 48}, "转一转，赢金币和新头盔", kBodySize);

    // 244 + 220 = 464 px encloses the four tiles exactly. Around y = 55 the grid reaches from 287
    // to -177, which clears the subtitle's box above (down to 311) and the reward row below (from
    // -217).
    GameObject& grid = S::Place(card, "Slots", {0, kGridY}, {kSlotStep + kSlotSize, kSlotStep + kSlotSize});
    for (int i = 0; i < UIRoulette::kSlotCount; ++i) Slot(grid, i, roulette);
    // Over the slots: the twinkle of the winning one.
    GameObject& twinkleObj = S::Place(grid, "Twinkle", kSlotAt[0], {kSlotSize, kSlotSize});
    SkeletonAnimation2D& twinkle = twinkleObj.AddComponent<SkeletonAnimation2D>();
    twinkle.SetSkeletonData(Twinkle());
    SkeletonGraphic& twinkleGraphic = twinkleObj.AddComponent<SkeletonGraphic>();
    twinkleGraphic.pixelsPerUnit = kTwinklePixelsPerUnit;
    // One sprite for each attachment, here the same sparkle seven times. The count is read from
    // the skeleton data, so that must be set first.
    twinkleGraphic.attachmentSprites.assign(twinkle.skeletonData()->attachments().size(), content::SparklePicture());
    twinkleObj.SetActive(false);
    roulette.m_skeleton_twinkle = &twinkle;

    // The stage's clear reward, paid when the roulette is left.
    GameObject& reward = S::Place(card, "ClearReward", {0, kRewardY}, {kTextWidth, 56});
    // Label and amount are aligned towards the coin between them: the label's box ends at -10, the
    // coin spans -2 to 46, the amount starts at 56. A longer number therefore grows to the right
    // and the coin stays put.
    Text& rewardLabel = TextAt(reward, "Label", {-120, 0}, {220, 56}, "通关奖励", kBodySize);
    rewardLabel.alignment = TextAnchor::MiddleRight;
    Picture(reward, "Coin", {22, 0}, {kRewardIcon, kRewardIcon}, CoinPicture());
    Text& rewardAmount = TextAt(reward, "Amount", {146, 0}, {180, 56}, "0", kRewardSize, kCoinText);
    rewardAmount.alignment = TextAnchor::MiddleLeft;
    roulette.m_text_clearReward = &rewardAmount;

    // The buttons capture this handle instead of a reference and test it on each press, so a press
    // does nothing once the roulette is gone.
    Handle<UIRoulette> h(roulette);
    // The button group: 0 the spin button (its child 0 the video mark), 1 the skip.
    GameObject& buttons = S::Place(card, "Buttons", {0, kButtonsY}, kWideButton);
    // The text is part of each picture, so there is one picture for each try. Raising kMaxTries
    // needs another entry in kSpinLabels, or the new one is a null pointer.
    for (int i = 0; i < UIRoulette::kMaxTries; ++i)
        roulette.m_sprites_button[static_cast<size_t>(i)] = content::LabelledButtonPicture(
            kSpinLabels[i], S::kPositive, static_cast<int>(kWideButton.x), static_cast<int>(kWideButton.y), kButtonTextSize);
    GameObject& spinObj = S::Place(buttons, "Spin", {0, 0}, kWideButton);
    spinObj.AddComponent<Image>().sprite = roulette.m_sprites_button[0];
    Button& spin = spinObj.AddComponent<Button>();
    spin.transition = Selectable::Transition::Scale;
    spin.onClick.Subscribe([h] {
        if (h) h->RouletteGo();
    });
    // Centred at x = 240 - 26 = 214 and 72 px wide, the mark sticks out 10 px past the button's
    // right edge, like a badge on its corner.
    Picture(spinObj, "VideoMark", {kWideButton.x / 2 - 26, kWideButton.y / 2 - 8}, kVideoMark, content::VideoMarkPicture());

    // The offset is taken from the group, not the card: -540 + 355 = -185 puts the skip at -540 on
    // the card.
    GameObject& skipObj = S::Place(buttons, "Skip", {0, kSkipY - kButtonsY}, kWideButton);
    skipObj.AddComponent<Image>().color = Color::Clear();  // the whole rectangle takes the press
    Button& skip = skipObj.AddComponent<Button>();
    skip.transition = Selectable::Transition::Scale;
    skip.onClick.Subscribe([h] {
        if (h) h->Next();
    });
    GameObject& skipLabel = UI::CreateElement(skipObj, "Label");
    skipLabel.GetComponent<RectTransform>()->Stretch();
    S::Label(skipLabel, "不用了，谢谢", kButtonTextSize, UINoThanks::kTextColor);
    Outline& o = skipLabel.AddComponent<Outline>();
    o.effectColor = kSkipOutline;
    o.effectDistance = {2, -2};
    skipObj.AddComponent<UINoThanks>();
    roulette.m_transform_buttons = &buttons.transform();

    // Shares place and size with the spin button, so it starts inactive to keep the two from
    // covering each other. It calls the same Next as the skip.
    Button& next = S::MakeButton(card, "NextButton", {0, kButtonsY}, kWideButton, "领取并继续", S::kPositive, [h] {
        if (h) h->Next();
    });
    next.gameObject().SetActive(false);
    roulette.m_transform_nextButton = &next.transform();
}

}  // namespace scenes
