/*
 * Gives game code modal dialogs, toasts, delayed calls, browser opening, screenshots and a share
 * sheet played out locally. The free functions mostly just record a request; the work happens
 * later, in a host component's Update, a draw hook or a delayed call. A dialog goes through
 * Enqueue to DialogHost::Open, stays in `current` until Answer, and Answer opens the next in the
 * queue. Toasts queue the same way but leave by time alone. The lists and host handles are
 * function-local statics shared by the whole process, with no locking, so calls belong on the
 * thread that runs the frame.
 */
#include "platform/mobile/MobileKit.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <climits>
#include <deque>
#include <optional>

#include "platform/app/App.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

namespace Mobile {

namespace {

// Layout of a dialog, in canvas pixels (720 x 1280).
constexpr int kDialogSortingOrder = INT_MAX - 1;  // over every panel, under the shared input lock
constexpr float kPanelWidth = 600;
constexpr float kPadding = 40;
constexpr int kTitleSize = 46;
constexpr int kMessageSize = 34;
constexpr int kDialogButtonTextSize = 38;
constexpr float kButtonGap = 28;
constexpr float kTitleGap = 26;
constexpr float kMessageGap = 44;

struct Request {
    std::string title;
    std::vector<std::string> lines;
    std::string positive, negative;  // negative empty: a message dialog
    // Either may be empty; Answer tests the chosen one before running it.
    Callback onPositive, onNegative;
};

}  // namespace

// Holds the open dialog and the queue; lives in the scene that asked for them.
class DialogHost : public Behaviour<DialogHost> {
public:
    std::deque<Request> queue;
    // Set exactly while a request awaits its answer. Enqueue and Answer decide by this, not by
    // `view`, whether a dialog is open.
    std::optional<Request> current;
    Handle<GameObject> view;
    // Frame number of the last answer, -1 until there is one; DialogTookKeys compares it with the
    // current frame.
    int closedFrame = -1;

    void Open(Request r);
    bool Answer(bool positive);

protected:
    void Update() override {
        // While any input lock is active the keys are left alone, so a dialog cannot be answered
        // from the keyboard under a lock.
        if (!current || InputLock::AnyActive()) return;
        // The `else` below keeps it to one answer an Update: with Return and Escape pressed in the
        // same frame, the second would otherwise hit the dialog that Answer has just opened from
        // the queue.
        if (Input::GetKeyDown(KeyCode::Return)) Answer(true);
        else if (Input::GetKeyDown(KeyCode::Escape)) Answer(false);
    }

private:
    void BuildView(const Request& r);
};

namespace {

// The handle may be empty or point to a host on its way out. Queries read it as it is and never
// create a host; only EnsureHost does.
Handle<DialogHost>& Host() {
    static Handle<DialogHost> host;
    return host;
}

// Returns a host that can take a request, replacing the stored handle when the old one is gone,
// queued for destruction, or in a scene no longer loaded. Requests still waiting in a replaced
// host are not carried over.
DialogHost& EnsureHost() {
    Handle<DialogHost>& h = Host();
    // A host whose scene is going away would drop the request with it.
    if (h && !h->gameObject().IsDestroyQueued() && h->gameObject().scene() && h->gameObject().scene()->isLoaded())
        return *h;
    GameObject& root = GameObject::Create("MobileDialogs");
    root.SetLayer(Layers::UI);
    root.AddComponent<Canvas>().sortingOrder = kDialogSortingOrder;
    DialogHost& host = root.AddComponent<DialogHost>();
    h = &host;
    return host;
}


// Puts newlines between the lines and none at the end, so {"a", "", "b"} keeps its blank middle
// line, and no lines give an empty string, which BuildView takes as no message at all.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

// Height of the wrapped text, 0 for an empty string so that the layout can leave the block out. A
// line counts at least size + size / 3 in whole numbers: at size 34 that is 34 + 11 = 45, so three
// lines take 135 or more. The width must be the one the label is laid out with, or the line count
// will not match.
float TextHeight(const std::string& s, int size, float width) {
    if (s.empty()) return 0;
    const size_t n = std::max<size_t>(1, UI::WrapText(s, size, width, true).size());
    return static_cast<float>(n) * static_cast<float>(std::max(TextLineHeight(size), size + size / 3));
}

}  // namespace

void DialogHost::BuildView(const Request& r) {
    // Everything hangs under this one element, so Answer can hide and destroy the whole dialog
    // through `view`.
    GameObject& v = UI::CreateElement(gameObject(), "Dialog");
    v.GetComponent<RectTransform>()->Stretch();
    view = &v;

    // The backdrop catches every touch meant for what lies behind.
    GameObject& dim = UI::CreateElement(v, "Dim");
    dim.GetComponent<RectTransform>()->Stretch();
    dim.AddComponent<Image>().color = Style::kDim;

    // 600 - 2 * 40 = 520: the width used both to measure the texts and to size their elements.
    const float inner = kPanelWidth - 2 * kPadding;
    const std::string message = Joined(r.lines);
    const float titleH = TextHeight(r.title, kTitleSize, inner);
    const float messageH = TextHeight(message, kMessageSize, inner);
    // The panel grows with its texts. With a title of 60, a message of 90 and a button of 100 it
    // is 40 + 60 + 26 + 90 + 44 + 100 + 40 = 400. A missing title takes its gap with it.
    const float height = kPadding + titleH + (titleH > 0 ? kTitleGap : 0) + messageH + kMessageGap +
                         Style::kButtonHeight + kPadding;

    GameObject& panel = Style::Place(v, "Panel", {0, 0}, {kPanelWidth, height});
    Style::Rounded(panel, Style::kPanel);

    // Positions count from the panel's centre, upwards positive, and `top` is the upper edge of
    // what is still to be placed. In the 400 high example it starts at 160, the title centres at
    // 130, `top` drops to 74 and the message centres at 29.
    float top = height / 2 - kPadding;
    if (titleH > 0) {
        GameObject& t = Style::Place(panel, "Title", {0, top - titleH / 2}, {inner, titleH});
        Style::Label(t, r.title, kTitleSize, Style::kInk);
        top -= titleH + kTitleGap;
    }
    if (messageH > 0) {
        GameObject& m = Style::Place(panel, "Message", {0, top - messageH / 2}, {inner, messageH});
        Style::Label(m, message, kMessageSize, Style::kInk);
    }

    const bool two = !r.negative.empty();
    // Two buttons share the inner width: (520 - 28) / 2 = 246 each, centred at -137 and 137, so
    // their outer edges meet the text's at -260 and 260. A lone button is 312 wide.
    const float buttonW = two ? (inner - kButtonGap) / 2 : inner * 0.6f;
    const float buttonY = -height / 2 + kPadding + Style::kButtonHeight / 2;
    // The click handlers hold a handle rather than `this`, so a click that comes after the host is
    // gone does nothing.
    Handle<DialogHost> self(this);
    auto addButton = [&](const char* name, const std::string& label, float x, Color color, bool positive) {
        Style::MakeButton(panel, name, {x, buttonY}, {buttonW, Style::kButtonHeight}, label, color,
                          [self, positive] {
                              if (self) self->Answer(positive);
                          },
                          kDialogButtonTextSize);
    };
    if (two) {
        addButton("Negative", r.negative, -(buttonW + kButtonGap) / 2, Style::kNegative, false);
        addButton("Positive", r.positive, (buttonW + kButtonGap) / 2, Style::kPositive, true);
    } else {
        addButton("Positive", r.positive, 0, Style::kPositive, true);
    }
}

// Needs `current` to be empty, since it overwrites it: Enqueue checks that first and Answer resets
// it. The request is stored before the view is built from it.
void DialogHost::Open(Request r) {
    current = std::move(r);
    BuildView(*current);
    Log::Info("Dialog shown: {}", current->title);
}

// Closes the open dialog, brings up the next one and then runs the chosen callback. Returns false
// when nothing is open, so a second tap on a dialog already answered has no effect unless another
// has taken its place.
bool DialogHost::Answer(bool positive) {
    if (!current) return false;
    // Taken out of the member before anything else, because opening the next request below reuses
    // `current` while this one's callbacks are still needed.
    Request r = std::move(*current);
    current.reset();
    closedFrame = Time::frameCount();
    if (GameObject* v = view.get()) {
        v->SetActive(false);  // gone for the pointer at once
        Object::Destroy(*v);
    }
    view = nullptr;
    // Without a negative label either answer counts as the positive one, so Escape on a message
    // dialog runs its OK callback too.
    Callback cb = (positive || r.negative.empty()) ? std::move(r.onPositive) : std::move(r.onNegative);
    // The next one in line shows before the callback, which may ask for yet another.
    if (!queue.empty()) {
        Request next = std::move(queue.front());
        queue.pop_front();
        Open(std::move(next));
    }
    // Comes last, with the host's state already settled: a dialog asked for inside it opens at
    // once when none is showing and otherwise joins the queue. The callback is a local, so it does
    // not depend on the host outliving the call.
    if (cb) cb();
    return true;
}

namespace {
// The one way in for new requests: opens at once or, behind an open dialog, waits its turn in
// order of arrival.
void Enqueue(Request r) {
    DialogHost& host = EnsureHost();
    if (host.current) {
        Log::Info("Dialog queued behind the open one: {}", r.title);
        host.queue.push_back(std::move(r));
        return;
    }
    host.Open(std::move(r));
}
}  // namespace

void ShowMessage(const std::string& title, const std::string& message, Callback onOk) {
    ShowMessage(title, message, "", std::move(onOk));
}

void ShowMessage(const std::string& title, const std::string& message, const std::string& button, Callback onOk) {
    // The empty negative label is what marks this as a one-button message for BuildView and
    // Answer.
    Enqueue({title, {message}, button.empty() ? "确定" : button, {}, std::move(onOk), {}});
}

void ShowDialog(const std::string& title, const std::vector<std::string>& lines, const std::string& positive,
                Callback onPositive, const std::string& negative, Callback onNegative) {
    // A dialog needs a way out: an empty negative label still gets a button.
    Enqueue({title, lines, positive.empty() ? "确定" : positive, negative.empty() ? "取消" : negative,
             std::move(onPositive), std::move(onNegative)});
}

bool IsDialogShown() {
    DialogHost* h = Host().get();
    return h && h->current.has_value();
}

int QueuedDialogCount() {
    DialogHost* h = Host().get();
    return h ? static_cast<int>(h->queue.size()) : 0;
}

// Also true for the rest of the frame in which a dialog closed. Code that runs after the host's
// Update would otherwise see the same Escape press with no dialog open and act on it again.
bool DialogTookKeys() {
    DialogHost* h = Host().get();
    return h && (h->current || h->closedFrame == Time::frameCount());
}

// Answers as a button press would, callback included; false when no dialog is open.
bool AnswerDialog(bool positive) {
    DialogHost* h = Host().get();
    return h && h->Answer(positive);
}

// --- delayed call ---

void DelayedCall(float seconds, Callback fn, bool realtime) {
    if (!fn) {
        Log::Warning("Mobile::DelayedCall without a function: ignored");
        return;
    }
    // A negative delay becomes 0 instead of reaching the timer.
    Time::DelayedCall(std::max(0.0f, seconds), std::move(fn), realtime);
}

void DelayedCall(float seconds, Callback fn, const Component& owner, bool realtime) {
    if (!fn) {
        Log::Warning("Mobile::DelayedCall without a function: ignored");
        return;
    }
    Time::DelayedCall(std::max(0.0f, seconds), std::move(fn), owner, realtime);
}

// --- browser ---

namespace {
BrowserLaunch g_launch = BrowserLaunch::WhenDisplayed;
std::vector<std::string>& Opened() {
    static std::vector<std::string> urls;
    return urls;
}
// True only when SDL video is up with a driver other than "offscreen" and "dummy", the two that
// show no window. This keeps headless runs from starting a browser.
bool DisplayShown() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}
}  // namespace

void SetBrowserLaunch(BrowserLaunch mode) { g_launch = mode; }

Status OpenURL(const std::string& url) {
    if (url.empty()) {
        Log::Error("OpenURL: no address given");
        return Status::Fail("no address given");
    }
    // Recorded before the launch is tried, so OpenedURLs also lists addresses that were held back
    // or failed to open. Only an empty address stays out.
    Opened().push_back(url);
    // Not launching counts as success: callers get the same result in a headless run as with a
    // browser.
    if (g_launch == BrowserLaunch::Never || !DisplayShown()) {
        Log::Info("Browser not launched (no display): {}", url);
        return {};
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        // Copied at once, because SDL's error text lives in a buffer that later SDL calls may
        // overwrite.
        std::string error = SDL_GetError();
        Log::Error("Cannot open {} in the browser: {}", url, error);
        return Status::Fail(error);
    }
    Log::Info("Opened in the browser: {}", url);
    return {};
}

const std::vector<std::string>& OpenedURLs() { return Opened(); }
void ClearOpenedURLs() { Opened().clear(); }

// --- toasts ---

namespace {
constexpr int kToastSortingOrder = INT_MAX - 2;  // under the dialogs: a toast never hides a question
constexpr float kToastMaxWidth = 600;
constexpr float kToastPadX = 36, kToastPadY = 22;
constexpr float kToastBottom = 210;  // above the thumbs' usual buttons
constexpr int kToastTextSize = 32;
// Each fade lies inside the toast's duration, not on top of it.
constexpr float kToastFade = 0.2f;
constexpr Color kToastBack{0.12f, 0.10f, 0.09f, 0.86f};

// Holds the texts as they were asked for, including those still waiting in the queue, until
// ClearToastsShown.
std::vector<std::string>& ToastLog() {
    static std::vector<std::string> log;
    return log;
}
}  // namespace

// Shows one toast at a time. Update ages the current one, removes it when its time is up and
// starts the next in that same call.
class ToastHost : public Behaviour<ToastHost> {
public:
    struct Entry {
        std::string text;
        float seconds;
    };
    std::deque<Entry> queue;
    Handle<GameObject> view;
    Handle<CanvasGroup> group;
    float shownFor = 0, duration = 0;

protected:
    void Update() override {
        if (view) {
            // Unscaled time, so toasts still come and go while the game's time scale is 0.
            shownFor += Time::unscaledDeltaTime();
            if (CanvasGroup* g = group.get()) {
                const float in = shownFor / kToastFade, out = (duration - shownFor) / kToastFade;
                // The smaller ramp wins. For a 2 second toast, 0.1 s gives 0.5 on the way in, the
                // middle is clamped to 1, and 1.9 s gives 0.5 on the way out.
                g->alpha = std::clamp(std::min(in, out), 0.0f, 1.0f);
            }
            if (shownFor < duration) return;
            GameObject* v = view.get();
            v->SetActive(false);
            Object::Destroy(*v);
            view = nullptr;
        }
        if (queue.empty()) return;
        Entry e = std::move(queue.front());
        queue.pop_front();
        Show(e);
    }

private:
    void Show(const Entry& e) {
        const float inner = kToastMaxWidth - 2 * kToastPadX;
        // The box hugs a short text and stops at 600 - 2 * 36 = 528 for a long one, which then
        // wraps. A measured 200 gives 204 of text and a box 276 wide.
        const float textW = std::min(inner, static_cast<float>(MeasureTextWidth(e.text, kToastTextSize)) + 4);
        const float textH = TextHeight(e.text, kToastTextSize, inner);
        GameObject& v = Style::Place(gameObject(), "Toast", {0, 0}, {textW + 2 * kToastPadX, textH + 2 * kToastPadY});
        RectTransform& rt = *v.GetComponent<RectTransform>();
        // Anchored to the middle of the bottom edge. Adding half the height below keeps the lower
        // edge at kToastBottom, so taller toasts grow upwards.
        rt.anchorMin = rt.anchorMax = {0.5f, 0};
        rt.anchoredPosition = {0, kToastBottom + rt.sizeDelta.y / 2};
        Style::Rounded(v, kToastBack).raycastTarget = false;
        CanvasGroup& g = v.AddComponent<CanvasGroup>();
        // Starts invisible; the next Update begins the fade. The group and the background also let
        // touches through, so a toast never blocks the game beneath it.
        g.alpha = 0;
        g.blocksRaycasts = false;
        g.interactable = false;
        GameObject& l = UI::CreateElement(v, "Label");
        l.GetComponent<RectTransform>()->Stretch();
        Style::Label(l, e.text, kToastTextSize, Color::White());
        view = &v;
        group = &g;
        shownFor = 0;
        duration = e.seconds;
    }
};

namespace {
Handle<ToastHost>& ToastHostHandle() {
    static Handle<ToastHost> host;
    return host;
}
}  // namespace

// Only queues the text; the host's Update shows it. Unlike the dialogs' host, this one survives
// scene changes, and it is built again if it has been destroyed.
void ShowToast(const std::string& text, bool isLong) {
    ToastLog().push_back(text);
    Handle<ToastHost>& h = ToastHostHandle();
    if (!h || h->gameObject().IsDestroyQueued()) {
        GameObject& root = GameObject::Create("MobileToasts");
        root.SetLayer(Layers::UI);
        root.AddComponent<Canvas>().sortingOrder = kToastSortingOrder;
        Object::DontDestroyOnLoad(root);
        h = &root.AddComponent<ToastHost>();
    }
    h->queue.push_back({text, isLong ? 3.5f : 2.0f});
}

// Still false right after ShowToast, since the view appears only in the host's next Update.
bool IsToastShown() {
    ToastHost* h = ToastHostHandle().get();
    return h && h->view;
}

const std::vector<std::string>& ToastsShown() { return ToastLog(); }
void ClearToastsShown() { ToastLog().clear(); }

// --- screenshot ---

namespace {
struct ScreenshotWait {
    ScreenshotDone done;
    // Needed beside `owner`: an empty weak_ptr reports expired too, so without the flag a request
    // made without an owner would be dropped as if its owner had gone.
    bool owned = false;
    std::weak_ptr<const void> owner;
};

std::vector<ScreenshotWait>& Screenshots() {
    static std::vector<ScreenshotWait> waits;
    return waits;
}

// Late in the frame, after the frame's own drawing: one picture answers every request
// made so far. It is drawn on a screen of its own, so a window's back buffer is left alone.
void TakeScreenshots() {
    if (Screenshots().empty()) return;
    std::vector<ScreenshotWait> waits;
    // Swapped out before any callback runs. A callback may add a request, and growing the vector
    // being looped over would invalidate the loop.
    waits.swap(Screenshots());
    // Stays null when no context could be made or the capture came back empty. The callbacks still
    // run then, so each must be ready for a null picture.
    SpritePtr picture;
    if (std::unique_ptr<RenderContext> ctx = RenderContext::CreateOffscreen()) {
        App::DrawFrame(*ctx);
        Image2D image = ctx->Capture();
        if (image.width > 0) picture = std::make_shared<const Sprite>(std::move(image), "screenshot");
    }
    if (!picture) Log::Error("Screenshot: the screen could not be drawn");
    for (ScreenshotWait& w : waits) {
        if (w.owned && w.owner.expired()) continue;
        w.done(picture);  // may ask for another one: that waits for the next frame
    }
}

void EnqueueScreenshot(ScreenshotWait w) {
    // Persistent: wired once for the process, through engine resets.
    static const int s_hook = [] {
        // An engine reset drops the waiting requests without calling them.
        Engine::OnReset().Subscribe([] { Screenshots().clear(); });
        return Engine::AddFrameHook(FrameSlot::Draw, [](float, float) { TakeScreenshots(); }, HookLife::Persistent);
    }();
    (void)s_hook;
    if (!w.done) {
        Log::Warning("Mobile::CaptureScreenshot without a function: ignored");
        return;
    }
    Screenshots().push_back(std::move(w));
}
}  // namespace

void CaptureScreenshot(ScreenshotDone done) { EnqueueScreenshot({std::move(done), false, {}}); }
void CaptureScreenshot(ScreenshotDone done, const Component& owner) {
    EnqueueScreenshot({std::move(done), true, owner.LifeToken()});
}
int PendingScreenshots() { return static_cast<int>(Screenshots().size()); }

// --- share sheet ---

namespace {
std::vector<ShareItem>& ShareLog() {
    static std::vector<ShareItem> log;
    return log;
}

// Plays the other side of the share sheet: the setting decides the outcome, and only "success"
// writes files. A write that fails turns the result into Failed, but files already written by then
// stay.
ShareResult AnswerShare(const ShareItem& item) {
    const std::string answer = Settings::GetString("mobile.share_answer", "success");
    if (answer == "cancel") return ShareResult::Cancelled;
    if (answer != "success") {
        if (answer != "fail") Log::Warning("mobile.share_answer \"{}\" is none of success, fail, cancel: the share fails", answer);
        return ShareResult::Failed;
    }
    // What a friend would receive, kept where a tester can look at it.
    static int s_count = 0;
    const std::filesystem::path dir = Paths::DataDir() / "shares";
    // The counter keeps shares made within the same second apart: the first ends in -1, the second
    // in -2.
    const std::string stem = fmt::format("share-{}-{}", static_cast<long long>(std::time(nullptr)), ++s_count);
    // What is shared stays the player's own on this machine: folder 0700, files 0600.
    if (Status st = CreatePrivateFolders(dir); !st) {
        Log::Error("Share: {}", st.error());
        return ShareResult::Failed;
    }
    if (item.image) {
        const std::filesystem::path png = dir / (stem + ".png");
        // Made first, so that the picture written into it keeps the private mode.
        if (int fd = OpenPrivateFile(png, O_TRUNC); fd >= 0) ::close(fd);
        Status st = SaveImagePNG(item.image->image(), png);
        if (!st) {
            Log::Error("Share: {}", st.error());
            return ShareResult::Failed;
        }
    }
    if (!item.text.empty() || !item.url.empty()) {
        // Both line ends are written even when one part is empty: a text "Hi" without a link gives
        // "Hi" and then an empty line.
        const std::string body = item.text + "\n" + item.url + "\n";
        if (Status st = WriteFileAtomic(dir / (stem + ".txt"), body); !st) {
            Log::Error("Share: {}", st.error());
            return ShareResult::Failed;
        }
    }
    return ShareResult::Success;
}

// Logs the item at once and answers after a delay in real time, so a paused game still gets its
// answer. The delay is read here, but mobile.share_answer only when the answer falls due, so it
// can still be changed in between.
void StartShare(ShareItem item, ShareDone done, const Component* owner) {
    // A copy, taken before the item is moved into the delayed call below.
    ShareLog().push_back(item);
    const float seconds = std::max(0.0f, Settings::GetFloat("mobile.share_seconds", 0.5f));
    auto answer = [item = std::move(item), done = std::move(done)] {
        const ShareResult r = AnswerShare(item);
        Log::Info("Share sheet answered {}", r == ShareResult::Success ? "success" : r == ShareResult::Cancelled ? "cancelled" : "failed");
        if (done) done(r);
    };
    if (owner) Time::DelayedCall(seconds, std::move(answer), *owner, true);
    else Time::DelayedCall(seconds, std::move(answer), true);
}
}  // namespace

void Share(ShareItem item, ShareDone done) { StartShare(std::move(item), std::move(done), nullptr); }
void Share(ShareItem item, ShareDone done, const Component& owner) { StartShare(std::move(item), std::move(done), &owner); }
const std::vector<ShareItem>& SharedItems() { return ShareLog(); }
void ClearSharedItems() { ShareLog().clear(); }

// --- style ---

namespace Style {
namespace {
constexpr int kSpriteSize = 64;
constexpr float kSpriteRadius = 24;
}  // namespace

// Drawn once and shared by every rounded element: two crossing bands 16 wide plus a circle of
// radius 24 at each corner's centre, such as (24, 24) and (40, 24), fill the 64 pixel square
// except its corner tips. White, so that each Image's own colour tints it.
SpritePtr RoundedSprite() {
    static SpritePtr sprite = [] {
        Image2D img(kSpriteSize, kSpriteSize);
        const float r = kSpriteRadius, s = static_cast<float>(kSpriteSize);
        const int ri = static_cast<int>(r);
        img.FillRect(ri, 0, kSpriteSize - 2 * ri, kSpriteSize, Color::White());
        img.FillRect(0, ri, kSpriteSize, kSpriteSize - 2 * ri, Color::White());
        for (Vector2 c : {Vector2(r, r), Vector2(s - r, r), Vector2(r, s - r), Vector2(s - r, s - r)})
            img.FillCircle(c.x, c.y, r, Color::White());
        return std::make_shared<const Sprite>(std::move(img), "mobile-rounded");
    }();
    return sprite;
}

// Equal to the corner radius, so slicing leaves the round corners unstretched and only the
// straight middle gives way. Change one and the other must follow.
Vector4 RoundedBorder() { return {kSpriteRadius, kSpriteRadius, kSpriteRadius, kSpriteRadius}; }

GameObject& Place(GameObject& parent, const char* name, Vector2 center, Vector2 size) {
    return Place(parent, name, {0.5f, 0.5f}, center, size);
}

GameObject& Place(GameObject& parent, const char* name, Vector2 anchor, Vector2 offset, Vector2 size) {
    GameObject& e = UI::CreateElement(parent, name);
    RectTransform& rt = *e.GetComponent<RectTransform>();
    // Both anchors sit on one point, so sizeDelta is the element's own size whatever the parent's.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = offset;
    rt.sizeDelta = size;
    return e;
}

::Button& MakeButton(GameObject& parent, const char* name, Vector2 center, Vector2 size, const std::string& label,
                     Color color, std::function<void()> onClick, int textSize) {
    GameObject& b = Place(parent, name, center, size);
    Rounded(b, color);
    ::Button& button = b.AddComponent<::Button>();
    button.transition = Selectable::Transition::Scale;
    if (onClick) button.onClick.Subscribe(std::move(onClick));
    if (!label.empty()) {
        GameObject& l = UI::CreateElement(b, "Label");
        l.GetComponent<RectTransform>()->Stretch();
        // The label does not take raycasts, so a touch on the text reaches the button's image
        // beneath it.
        Label(l, label, textSize, kButtonText);
    }
    return button;
}

Text& Label(GameObject& e, const std::string& s, int size, Color color) {
    Text& t = e.AddComponent<Text>();
    t.text = s;
    t.fontSize = size;
    t.color = color;
    t.alignment = TextAnchor::MiddleCenter;
    // Wraps at the element's width, which is why TextHeight counts wrapped lines when boxes are
    // sized.
    t.horizontalOverflow = HorizontalWrapMode::Wrap;
    t.raycastTarget = false;
    return t;
}

Image& Rounded(GameObject& e, Color color) {
    Image& img = e.AddComponent<Image>();
    img.sprite = RoundedSprite();
    img.type = Image::Type::Sliced;
    img.border = RoundedBorder();
    img.color = color;
    return img;
}
}  // namespace Style

}  // namespace Mobile
