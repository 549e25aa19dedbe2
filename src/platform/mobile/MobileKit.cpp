#include "platform/mobile/MobileKit.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <optional>

#include "platform/base/Log.h"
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
constexpr int kButtonTextSize = 38;
constexpr float kButtonGap = 28;
constexpr float kTitleGap = 26;
constexpr float kMessageGap = 44;

struct Request {
    std::string title;
    std::vector<std::string> lines;
    std::string positive, negative;  // negative empty: a message dialog
    Callback onPositive, onNegative;
};

}  // namespace

// Holds the open dialog and the queue; lives in the scene that asked for them.
class DialogHost : public Behaviour<DialogHost> {
public:
    std::deque<Request> queue;
    std::optional<Request> current;
    Handle<GameObject> view;
    int closedFrame = -1;

    void Open(Request r);
    bool Answer(bool positive);

protected:
    void Update() override {
        if (!current || InputLock::AnyActive()) return;
        if (Input::GetKeyDown(KeyCode::Return)) Answer(true);
        else if (Input::GetKeyDown(KeyCode::Escape)) Answer(false);
    }

private:
    void BuildView(const Request& r);
};

namespace {

Handle<DialogHost>& Host() {
    static Handle<DialogHost> host;
    return host;
}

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


std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

float TextHeight(const std::string& s, int size, float width) {
    if (s.empty()) return 0;
    const size_t n = std::max<size_t>(1, UI::WrapText(s, size, width, true).size());
    return static_cast<float>(n) * static_cast<float>(std::max(TextLineHeight(size), size + size / 3));
}

}  // namespace

void DialogHost::BuildView(const Request& r) {
    GameObject& v = UI::CreateElement(gameObject(), "Dialog");
    v.GetComponent<RectTransform>()->Stretch();
    view = &v;

    // The backdrop catches every touch meant for what lies behind.
    GameObject& dim = UI::CreateElement(v, "Dim");
    dim.GetComponent<RectTransform>()->Stretch();
    dim.AddComponent<Image>().color = Style::kDim;

    const float inner = kPanelWidth - 2 * kPadding;
    const std::string message = Joined(r.lines);
    const float titleH = TextHeight(r.title, kTitleSize, inner);
    const float messageH = TextHeight(message, kMessageSize, inner);
    const float height = kPadding + titleH + (titleH > 0 ? kTitleGap : 0) + messageH + kMessageGap +
                         Style::kButtonHeight + kPadding;

    GameObject& panel = Style::Place(v, "Panel", {0, 0}, {kPanelWidth, height});
    Style::Rounded(panel, Style::kPanel);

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
    const float buttonW = two ? (inner - kButtonGap) / 2 : inner * 0.6f;
    const float buttonY = -height / 2 + kPadding + Style::kButtonHeight / 2;
    Handle<DialogHost> self(this);
    auto addButton = [&](const char* name, const std::string& label, float x, Color color, bool positive) {
        GameObject& b = Style::Place(panel, name, {x, buttonY}, {buttonW, Style::kButtonHeight});
        Style::Rounded(b, color);
        Button& button = b.AddComponent<Button>();
        button.transition = Selectable::Transition::Scale;
        button.onClick.Subscribe([self, positive] {
            if (self) self->Answer(positive);
        });
        GameObject& l = UI::CreateElement(b, "Label");
        l.GetComponent<RectTransform>()->Stretch();
        Style::Label(l, label, kButtonTextSize, Style::kButtonText);
    };
    if (two) {
        addButton("Negative", r.negative, -(buttonW + kButtonGap) / 2, Style::kNegative, false);
        addButton("Positive", r.positive, (buttonW + kButtonGap) / 2, Style::kPositive, true);
    } else {
        addButton("Positive", r.positive, 0, Style::kPositive, true);
    }
}

void DialogHost::Open(Request r) {
    current = std::move(r);
    BuildView(*current);
    Log::Info("Dialog shown: {}", current->title);
}

bool DialogHost::Answer(bool positive) {
    if (!current) return false;
    Request r = std::move(*current);
    current.reset();
    closedFrame = Time::frameCount();
    if (GameObject* v = view.get()) {
        v->SetActive(false);  // gone for the pointer at once
        Object::Destroy(*v);
    }
    view = nullptr;
    Callback cb = (positive || r.negative.empty()) ? std::move(r.onPositive) : std::move(r.onNegative);
    // The next one in line shows before the callback, which may ask for yet another.
    if (!queue.empty()) {
        Request next = std::move(queue.front());
        queue.pop_front();
        Open(std::move(next));
    }
    if (cb) cb();
    return true;
}

namespace {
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
    Enqueue({title, {message}, "确定", {}, std::move(onOk), {}});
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

bool DialogTookKeys() {
    DialogHost* h = Host().get();
    return h && (h->current || h->closedFrame == Time::frameCount());
}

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
    Opened().push_back(url);
    if (g_launch == BrowserLaunch::Never || !DisplayShown()) {
        Log::Info("Browser not launched (no display): {}", url);
        return {};
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        std::string error = SDL_GetError();
        Log::Error("Cannot open {} in the browser: {}", url, error);
        return Status::Fail(error);
    }
    Log::Info("Opened in the browser: {}", url);
    return {};
}

const std::vector<std::string>& OpenedURLs() { return Opened(); }
void ClearOpenedURLs() { Opened().clear(); }

// --- style ---

namespace Style {
namespace {
constexpr int kSpriteSize = 64;
constexpr float kSpriteRadius = 24;
}  // namespace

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

Vector4 RoundedBorder() { return {kSpriteRadius, kSpriteRadius, kSpriteRadius, kSpriteRadius}; }

GameObject& Place(GameObject& parent, const char* name, Vector2 center, Vector2 size) {
    GameObject& e = UI::CreateElement(parent, name);
    RectTransform& rt = *e.GetComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
    rt.anchoredPosition = center;
    rt.sizeDelta = size;
    return e;
}

Text& Label(GameObject& e, const std::string& s, int size, Color color) {
    Text& t = e.AddComponent<Text>();
    t.text = s;
    t.fontSize = size;
    t.color = color;
    t.alignment = TextAnchor::MiddleCenter;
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
