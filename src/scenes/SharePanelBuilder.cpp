#include "scenes/SharePanelBuilder.h"

#include "platform/mobile/MobileKit.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "screens/SharePanel.h"

namespace scenes {

namespace {
// Layout, in canvas pixels of the 720 x 1280 portrait screen: a strip along the bottom,
// under the game-over card (which ends 400 px above the bottom).
constexpr float kStripBottom = 40;
constexpr Vector2 kStripSize{620, 340};   // as wide as the card
constexpr Vector2 kFrameSize{186, 316};   // the recording's 9:16 with a border
constexpr float kFrameBorder = 8;
constexpr float kFrameX = -197;           // from the strip's centre
constexpr float kRightX = 100;            // centre of the text and button column
constexpr Vector2 kButtonSize{360, Mobile::Style::kButtonHeight};
constexpr int kTitleSize = 40, kBodySize = 28, kButtonTextSize = 40;
constexpr Color kFrameColor{0.32f, 0.21f, 0.13f, 1};
}  // namespace

void BuildSharePanel(GameObject& gameOverPanel) {
    using namespace Mobile::Style;
    GameObject& strip = UI::CreateElement(gameOverPanel, "SharePanel");
    RectTransform& rt = *strip.GetComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0.5f, 0};
    rt.pivot = {0.5f, 0};
    rt.anchoredPosition = {0, kStripBottom};
    rt.sizeDelta = kStripSize;
    Rounded(strip, kPanel);

    GameObject& frame = Place(strip, "RecordFrame", {kFrameX, 0}, kFrameSize);
    Rounded(frame, kFrameColor);
    GameObject& shot = Place(frame, "RecordImg", {0, 0}, {kFrameSize.x - 2 * kFrameBorder, kFrameSize.y - 2 * kFrameBorder});
    RawImage& img = shot.AddComponent<RawImage>();
    img.raycastTarget = false;

    Label(Place(strip, "Title", {kRightX, 110}, {400, 60}), "分享失败瞬间", kTitleSize, kInk);
    Label(Place(strip, "Hint", {kRightX, 50}, {400, 50}), "上传动图，请好友来帮忙", kBodySize, kInk);

    SharePanel& panel = strip.AddComponent<SharePanel>();
    panel.recordImg = &img;

    Handle<SharePanel> h(panel);
    MakeButton(strip, "ShareGifButton", {kRightX, -70}, kButtonSize, "分享动图", kPositive, [h] {
        if (h) h->OnShareGifFileClick();
    }, kButtonTextSize);
}

}  // namespace scenes
