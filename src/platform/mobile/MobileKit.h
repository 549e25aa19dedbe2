#pragma once
// The mobile kit: in-game dialogs and toasts in the game's look, a delayed call, the
// system browser, a screenshot of the screen and the share sheet. What a phone's native
// kit offers, drawn by us on a canvas above every panel.
//
// Dialogs are modal: a dimmed full-screen backdrop catches every touch behind them, and
// they take the keys (Enter answers positive or OK, Escape negative or close). One shows
// at a time; one asked for while another is open waits in a queue behind it. A dialog
// answers once: its callback runs after the dialog has closed (so it may open another
// dialog or load a scene). Dialogs belong to the scene that was active when they were
// asked for: a scene load that removes it drops them, open and queued, without a call.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Result.h"
#include "platform/render/Sprite.h"

class Component;
class GameObject;
class Image;
class Text;
class Button;

namespace Mobile {

using Callback = std::function<void()>;

// A title, a message and one OK button; onOk runs when it is closed (OK, Enter or Escape).
void ShowMessage(const std::string& title, const std::string& message, Callback onOk = {});
// The same with its own button label ("确定" when empty).
void ShowMessage(const std::string& title, const std::string& message, const std::string& button, Callback onOk);
// A title, message lines and two buttons: positive (Enter) and negative (Escape).
void ShowDialog(const std::string& title, const std::vector<std::string>& lines, const std::string& positive,
                Callback onPositive, const std::string& negative, Callback onNegative);

bool IsDialogShown();
int QueuedDialogCount();
// Whether a dialog has the keys this frame: one is shown, or one closed in this frame.
// A screen's own back key handling asks this first, so one press does one thing.
bool DialogTookKeys();
// The dialog answered as its buttons would (tests, a scripted player); false when none is shown.
bool AnswerDialog(bool positive);

// fn after seconds of game time (realtime: of real time, on through a time scale of 0).
// Tied to an owner, it is dropped once the owner is gone.
void DelayedCall(float seconds, Callback fn, bool realtime = false);
void DelayedCall(float seconds, Callback fn, const Component& owner, bool realtime = false);

// The system browser. Without a visible display (headless runs, tests) the address is
// only recorded and logged; Never records it in every case.
enum class BrowserLaunch { WhenDisplayed, Never };
void SetBrowserLaunch(BrowserLaunch mode);
Status OpenURL(const std::string& url);
// The addresses asked for since the start (or the last clear), launched or not.
const std::vector<std::string>& OpenedURLs();
void ClearOpenedURLs();

// A short notice near the bottom of the screen that catches no touch. Toasts show one
// after another, as a phone's do, each for 3.5 s (long) or 2 s (short) of real time, and
// outlive scene loads.
void ShowToast(const std::string& text, bool isLong = false);
bool IsToastShown();
// The toasts asked for since the start (or the last clear), in order.
const std::vector<std::string>& ToastsShown();
void ClearToastsShown();

// The screen as drawn at the end of this frame (the world and every canvas), at the
// screen's logical size. done gets null when it cannot be drawn (logged). Tied to an
// owner, the answer is dropped once the owner is gone.
using ScreenshotDone = std::function<void(SpritePtr)>;
void CaptureScreenshot(ScreenshotDone done);
void CaptureScreenshot(ScreenshotDone done, const Component& owner);
int PendingScreenshots();

// The system share sheet with a text, an address and a picture (each may be empty).
// The desktop stand-in answers after "mobile.share_seconds" (0.5) of real time with
// "mobile.share_answer": "success" (the default; the item is written to the data
// folder's shares/, and a failed write answers Failed), "fail" or "cancel".
enum class ShareResult { Success, Failed, Cancelled };
struct ShareItem {
    std::string text;
    std::string url;
    SpritePtr image;
};
using ShareDone = std::function<void(ShareResult)>;
void Share(ShareItem item, ShareDone done);
void Share(ShareItem item, ShareDone done, const Component& owner);
// The items handed to the sheet since the start (or the last clear), answered or not.
const std::vector<ShareItem>& SharedItems();
void ClearSharedItems();

// The kit's look, shared with the game's screens so that they match.
namespace Style {
inline constexpr Color kPanel{0.99f, 0.96f, 0.89f, 1};
inline constexpr Color kInk{0.32f, 0.21f, 0.13f, 1};         // titles and body text
inline constexpr Color kPositive{0.96f, 0.56f, 0.16f, 1};    // the main button
inline constexpr Color kNegative{0.56f, 0.62f, 0.70f, 1};    // the second button
inline constexpr Color kButtonText{1, 1, 1, 1};
inline constexpr Color kDim{0, 0, 0, 0.55f};
inline constexpr float kCornerRadius = 26;
inline constexpr float kButtonHeight = 112;  // a thumb's width and more
// A white rounded rectangle for sliced images; tint it with the image's colour.
SpritePtr RoundedSprite();
// Its unstretched margins (left, bottom, right, top).
Vector4 RoundedBorder();
// Building blocks of the kit's look: an element centred in its parent at an offset, a
// centred wrapping label that catches no press, a rounded sliced image.
GameObject& Place(GameObject& parent, const char* name, Vector2 center, Vector2 size);
// The same, centred on another anchor of the parent (0..1 each way, from the bottom left).
GameObject& Place(GameObject& parent, const char* name, Vector2 anchor, Vector2 offset, Vector2 size);
// A rounded button centred at an offset, with a centred label (none when empty), that
// shrinks a little while pressed.
inline constexpr int kButtonTextSize = 40;
::Button& MakeButton(GameObject& parent, const char* name, Vector2 center, Vector2 size, const std::string& label,
                     Color color, std::function<void()> onClick, int textSize = kButtonTextSize);
Text& Label(GameObject& e, const std::string& s, int size, Color color);
Image& Rounded(GameObject& e, Color color);
}  // namespace Style

}  // namespace Mobile
