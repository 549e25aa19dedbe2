/*
 * Shows a web page of further games over the running game, with three buttons beside it.
 * ShowMoreView reads the server setting, picks the orientation, copies a template kept for that
 * orientation, then places, loads and shows the web view. The page talks back through OnMessage,
 * and the buttons report 0, 1 or 2 on one event shared by all views. Addresses meant for the
 * browser go through OpenInBrowser, which refuses those that are not http or https.
 */
#include "services/ShowMoreView.h"

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/mobile/MobileKit.h"
#include "platform/mobile/WebView.h"
#include "platform/net/Net.h"
#include "platform/render/Camera.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

namespace {

// The two view templates, in canvas pixels.
constexpr int kSortingOrder = 30000;  // over every panel, under the kit's dialogs
constexpr float kMargin = 30;
constexpr float kInset = 20;
constexpr Vector2 kButton{200, Mobile::Style::kButtonHeight};
constexpr float kButtonGap = 16;
constexpr int kButtonTextSize = 36;
constexpr const char* kHorName = "MoreGameWebView_Hor";
constexpr const char* kVerName = "MoreGameWebView_Ver";

// One handle per orientation, returned by reference so that ShowMoreView can fill it in place; an
// empty one means the template has yet to be built.
Handle<GameObject>& Cached(bool landscape) {
    static Handle<GameObject> hor, ver;
    return landscape ? hor : ver;
}

// Stretched over the parent, less the insets (left, bottom, right, top).
void Inset(RectTransform& rt, float l, float b, float r, float t) {
    // Offsets count from the anchored corners, so right and top are negated to move the upper
    // corner inwards.
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 0.5f};
    rt.SetOffsetMin({l, b});
    rt.SetOffsetMax({-r, -t});
}

void AddButton(GameObject& parent, const char* name, Vector2 anchor, Vector2 pos, const char* text, Color color,
               MoreGameWebView& view, void (MoreGameWebView::*action)()) {
    GameObject& b = UI::CreateElement(parent, name);
    RectTransform& rt = *b.GetComponent<RectTransform>();
    // With both anchors on one point, sizeDelta is the button's real size and does not stretch
    // with the parent.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = kButton;
    Mobile::Style::Rounded(b, color);
    Button& button = b.AddComponent<Button>();
    button.transition = Selectable::Transition::Scale;
    button.onClick.Subscribe(&view, action);  // wiring: a copy of the template calls its own view
    GameObject& l = UI::CreateElement(b, "Label");
    l.GetComponent<RectTransform>()->Stretch();
    Mobile::Style::Label(l, text, kButtonTextSize, Mobile::Style::kButtonText);
}

// Portrait: the buttons in a row under the page. Landscape: in a column on its right.
GameObject& BuildTemplate(bool landscape) {
    GameObject& root = Object::CreateTemplate(landscape ? kHorName : kVerName);
    root.SetLayer(Layers::UI);
    root.AddComponent<RectTransform>().Stretch();
    root.AddComponent<Canvas>().sortingOrder = kSortingOrder;
    GameObject& dim = UI::CreateElement(root, "Dim");
    dim.GetComponent<RectTransform>()->Stretch();
    dim.AddComponent<Image>().color = Mobile::Style::kDim;  // keeps touches off the game behind

    GameObject& bg = UI::CreateElement(root, "BG");
    Inset(*bg.GetComponent<RectTransform>(), kMargin, kMargin, kMargin, kMargin * 2);
    Mobile::Style::Rounded(bg, Mobile::Style::kPanel);
    GameObject& area = UI::CreateElement(bg, "PageArea");
    // Space kept free for the buttons: a width of 200 plus an inset of 20 on both sides makes a
    // column of 240.
    const float row = kButton.y + 2 * kInset;
    const float column = kButton.x + 2 * kInset;
    if (landscape) Inset(*area.GetComponent<RectTransform>(), kInset, kInset, column, kInset);
    else Inset(*area.GetComponent<RectTransform>(), kInset, row, kInset, kInset);

    // The view must exist before the loop below, which binds each button to one of its methods.
    MoreGameWebView& view = root.AddComponent<MoreGameWebView>();
    view.webView = &root.AddComponent<WebView>();
    view.pageArea = area.GetComponent<RectTransform>();
    struct B {
        const char* name;
        const char* text;
        Color color;
        void (MoreGameWebView::*action)();
    } buttons[] = {{"Close", "关闭", Mobile::Style::kNegative, &MoreGameWebView::onClose},
                   {"Play", "开始游戏", Mobile::Style::kPositive, &MoreGameWebView::onPlay},
                   {"MoreGame", "更多游戏", Mobile::Style::kPositive, &MoreGameWebView::onMoreGame}};
    for (int i = 0; i < 3; ++i) {
        // The pitch is the button's size plus the gap, centred on the middle button. Portrait: 200
        // + 16 = 216, so x is -216, 0 and 216. Landscape: x is -20 - 100 = -120 from the right
        // edge, and (1 - i) puts Close at the top.
        const float step = (landscape ? kButton.y : kButton.x) + kButtonGap;
        Vector2 anchor = landscape ? Vector2{1, 0.5f} : Vector2{0.5f, 0};
        Vector2 pos = landscape ? Vector2{-kInset - kButton.x / 2, (1 - i) * step}
                                : Vector2{(i - 1) * step, kInset + kButton.y / 2};
        AddButton(bg, buttons[i].name, anchor, pos, buttons[i].text, buttons[i].color, view, buttons[i].action);
    }
    return root;
}

void OpenInBrowser(const std::string& url, const char* what) {
    // The address can come from the web page itself, so its scheme is checked before the platform
    // gets it; another scheme could start something other than a browser.
    if (!WebPages::IsWebAddress(url)) {
        Log::Error("MoreGameWebView: the {} {} is not an http or https address; not opened", what, Net::ScrubUrl(url));
        return;
    }
    if (Status st = Mobile::OpenURL(url); !st) Log::Error("MoreGameWebView: cannot open {}: {}", Net::ScrubUrl(url), st.error());
}

}  // namespace

// Static rather than a member, so listeners can subscribe before a page exists and stay subscribed
// after it closes.
Event<int>& MoreGameWebView::OnMoreGameBtnClick() {
    static Event<int> e;
    return e;
}

// The template's view points to the template's own web view and page area. A copy needs both
// exchanged for its own parts, and a further reference member would have to be added here.
void MoreGameWebView::RemapReferences(const CloneMap& map) { map.RemapInPlace(webView, pageArea); }

// Gives null when no page opens: no server set, an address that is not http or https, or a
// template without a web view.
MoreGameWebView* MoreGameWebView::ShowMoreView(int gameId, const std::string& unicode) {
    std::string server = Settings::GetString("moregames.server_url", "");
    if (server.empty()) {
        static bool told = false;
        if (!told) Log::Info("MoreGameWebView: no more-games server set (moregames.server_url), so the page is off");
        told = true;
        return nullptr;
    }
    if (!WebPages::IsWebAddress(server)) {
        Log::Error("MoreGameWebView: moregames.server_url is not an http or https address; the page stays closed");
        return nullptr;
    }
    while (!server.empty() && server.back() == '/') server.pop_back();
    // A square screen counts as portrait.
    const bool landscape = Screen::height() < Screen::width();
    Handle<GameObject>& cached = Cached(landscape);
    if (!cached) cached = &BuildTemplate(landscape);
    GameObject& obj = Object::Instantiate(*cached, nullptr, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0));
    MoreGameWebView* view = obj.GetComponent<MoreGameWebView>();
    WebView* web = view ? view->webView.get() : nullptr;
    if (!web) {
        Log::Error("MoreGameWebView: the template {} has no web view", cached->name());
        // Without this the dimmed copy would stay over the game although the caller was told that
        // nothing opened.
        Object::Destroy(obj);
        return nullptr;
    }
    // The reference rect is set before UpdateFrame so that the frame is worked out from this
    // copy's page area.
    web->SetReferenceRect(view->pageArea.get());
    web->UpdateFrame();
    web->Load(fmt::format("{}/view/{}?type={}&gameid={}&idfa={}", server, landscape ? "hb" : "sb", "a", gameId,
                          Net::UrlEncode(unicode)));
    web->Show();
    web->OnMessageReceived.Subscribe(view, &MoreGameWebView::OnMessage);
    return view;
}

void MoreGameWebView::OnMessage(const WebViewMessage& message) {
    if (message.path != "MoreGameMessage") return;
    // Points into message.args, so the result must not be kept beyond this call.
    auto arg = [&](const char* name) -> const std::string* {
        auto it = message.args.find(name);
        return it == message.args.end() ? nullptr : &it->second;
    };
    const std::string *id = arg("id"), *appid = arg("appid"), *url = arg("url");
    // All three must be present although only url is acted on. The log names the first one
    // missing, in the order id, appid, url.
    if (!id || !appid || !url) {
        Log::Error("MoreGameMessage without {}: {}", !id ? "id" : !appid ? "appid" : "url", Net::ScrubUrl(message.rawMessage));
        return;
    }
    Log::Info("MoreGameMessage id:{} appid:{} url:{}", *id, *appid, Net::ScrubUrl(*url));
    OpenInBrowser(*url, "game page");
}

void MoreGameWebView::onMoreGame() {
    const std::string home = Settings::GetString("moregames.home_url", "");
    if (home.empty()) Log::Warning("MoreGameWebView: no publisher home page set (moregames.home_url)");
    else OpenInBrowser(home, "home page");
    // Raised even when no home page was opened; unlike the other two buttons, this one leaves the
    // view on screen.
    OnMoreGameBtnClick().Invoke(2);
}

void MoreGameWebView::onClose() {
    // The event does not belong to this object, so it can still be raised after Destroy.
    Object::Destroy(gameObject());
    OnMoreGameBtnClick().Invoke(0);
}

void MoreGameWebView::onPlay() {
    Object::Destroy(gameObject());
    OnMoreGameBtnClick().Invoke(1);
}
