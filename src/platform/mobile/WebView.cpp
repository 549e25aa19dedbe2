/*
 * Fetches a page over HTTP, reduces it to a title and a list of links, and draws them as a title
 * bar with a column of buttons. Load sends the request, and its reply is parsed by WebPages::Parse
 * into m_page, which Rebuild turns into UI elements. Status texts take the same path as a page
 * with a title and no links. A pressed button comes back through ClickLink, which either raises a
 * message or calls Load again. The buttons hold indices into m_page.links, so a change to m_page
 * has to be followed by Rebuild.
 */
#include "platform/mobile/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Log.h"
#include "platform/mobile/MobileKit.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

namespace {

// Layout inside the frame, in canvas pixels.
constexpr float kPadding = 24;
constexpr float kTitleHeight = 96;
constexpr float kLinkHeight = Mobile::Style::kButtonHeight;
constexpr float kLinkGap = 18;
constexpr int kTitleSize = 40, kLinkSize = 34, kStatusSize = 32;
constexpr Color kTitleBar{0.93f, 0.87f, 0.74f, 1};
constexpr Color kLink{0.26f, 0.52f, 0.80f, 1};
// Passed as the request's body limit: a larger reply is aborted and ends as a failed load, not as
// a cut page.
constexpr size_t kMaxPageBytes = 2u << 20;
constexpr size_t kMaxTitleBytes = 256;

// Changes bytes one for one, so an offset found in the lowered copy is valid in the original text.
// Parse and Attribute rely on this to search without case and still cut values in their own case.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Lowers nothing itself: both the text and the needle must already be in lower case.
size_t FindNoCase(const std::string& lowered, std::string_view needle, size_t from) { return lowered.find(needle, from); }

// Decodes in a single pass and does not read its output again, so "&amp;lt;" becomes "&lt;" and
// not "<". Entities outside the table are copied unchanged.
std::string DecodeEntities(std::string_view s) {
    static const std::pair<const char*, const char*> kNamed[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        bool done = false;
        if (s[i] == '&')
            for (auto [from, to] : kNamed)
                if (s.substr(i, std::char_traits<char>::length(from)) == from) {
                    out += to;
                    i += std::char_traits<char>::length(from);
                    done = true;
                    break;
                }
        if (!done) out += s[i++];
    }
    return out;
}

// Text without tags, runs of white space as one space, trimmed.
std::string PlainText(std::string_view s) {
    std::string out;
    // A space is only remembered here and written before the next visible character, which trims
    // both ends: " a \n b " gives "a b".
    bool inTag = false, space = false;
    for (char c : s) {
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag) {
            if (std::isspace(static_cast<unsigned char>(c))) space = !out.empty();
            else {
                if (space) out += ' ';
                space = false;
                out += c;
            }
        }
    }
    // Decoding comes after the tags are stripped, so "&lt;b&gt;" stays as the visible text "<b>"
    // and is not taken for a tag.
    return DecodeEntities(out);
}

// The value of attribute name in one tag's text ("a href=... class=..."), or empty.
std::string Attribute(std::string_view tag, std::string_view name) {
    const std::string low = Lower(tag);
    for (size_t at = low.find(name); at != std::string::npos; at = low.find(name, at + 1)) {
        // The name must start the text or follow white space, so "data-href" does not match
        // "href".
        if (at > 0 && !std::isspace(static_cast<unsigned char>(low[at - 1]))) continue;
        size_t i = at + name.size();
        while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) ++i;
        // Rejects longer names that begin the same: in "hreflang=" the character after "href" is
        // "l", so the search goes on.
        if (i >= low.size() || low[i] != '=') continue;
        ++i;
        while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) ++i;
        if (i >= low.size()) return {};
        if (tag[i] == '"' || tag[i] == '\'') {
            size_t end = tag.find(tag[i], i + 1);
            // Cut from tag, not from low, to keep the value's case. Without a closing quote the
            // rest of the tag is the value.
            return std::string(tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
        }
        size_t end = i;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
        return std::string(tag.substr(i, end - i));
    }
    return {};
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes form style, with "+" as a space: "a%20b+c" gives "a b c". A "%" without two hex digits
// after it is kept as it stands.
std::string PercentDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') out += ' ';
        else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else out += s[i];
    }
    return out;
}

// "scheme://host[:port]" of an address, or empty.
std::string Origin(const std::string& url) {
    size_t sep = url.find("://");
    if (sep == std::string::npos) return {};
    // The search starts behind "://" so that its slashes do not end the host. With no path, query
    // or fragment, end is npos and the whole address is the origin.
    size_t end = url.find_first_of("/?#", sep + 3);
    return url.substr(0, end);
}

bool HasScheme(const std::string& href) {
    size_t colon = href.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = href[i];
        // A character such as "/" before the colon means the colon belongs to a path: "a/b:c" is
        // relative, "mailto:x" has a scheme.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return std::isalpha(static_cast<unsigned char>(href[0]));
}

}  // namespace

namespace WebPages {

bool IsWebAddress(std::string_view url) {
    const std::string low = Lower(url.substr(0, 8));
    return low.rfind("http://", 0) == 0 || low.rfind("https://", 0) == 0;
}

std::string Resolve(const std::string& pageUrl, const std::string& href) {
    if (href.empty() || HasScheme(href)) return href;
    // Has to come before the single slash test below, which would match "//host/x" too and put the
    // page's origin in front of it.
    if (href.rfind("//", 0) == 0) {
        size_t sep = pageUrl.find("://");
        return (sep == std::string::npos ? std::string("http:") : pageUrl.substr(0, sep + 1)) + href;
    }
    const std::string origin = Origin(pageUrl);
    if (href[0] == '/') return origin + href;
    // The query and fragment go first, so a slash inside them is not taken for a folder: on a page
    // at /a/b?c=/d, the link "e" leads to /a/e.
    std::string dir = pageUrl.substr(0, pageUrl.find_first_of("?#"));
    size_t slash = dir.rfind('/');
    // For an address with no path, the last slash found is one of those in "://", which lies
    // inside the origin. The link then hangs off the root.
    if (slash == std::string::npos || slash < origin.size()) dir = origin + "/";
    else dir = dir.substr(0, slash + 1);
    return dir + href;
}

WebPage Parse(std::string_view html, const std::string& pageUrl, size_t maxLinks) {
    WebPage page;
    const std::string low = Lower(html);
    if (size_t t = FindNoCase(low, "<title", 0); t != std::string::npos) {
        size_t open = low.find('>', t);
        // A missing ">" passes npos on to close, so one test below covers both a broken opening
        // tag and a missing end tag; the title then stays empty.
        size_t close = open == std::string::npos ? open : low.find("</title", open);
        if (close != std::string::npos) {
            page.title = PlainText(html.substr(open + 1, close - open - 1));
            if (page.title.size() > kMaxTitleBytes) page.title.resize(kMaxTitleBytes);
        }
    }
    for (size_t at = low.find("<a", 0); at != std::string::npos && page.links.size() < maxLinks;
         at = low.find("<a", at + 2)) {
        if (at + 2 < low.size() && !std::isspace(static_cast<unsigned char>(low[at + 2]))) continue;  // <abbr>, <area>
        size_t end = low.find('>', at);
        if (end == std::string::npos) break;
        // Entities are decoded before the address is resolved: "?a=1&amp;b=2" in the page means
        // "?a=1&b=2".
        std::string href = DecodeEntities(Attribute(html.substr(at + 2, end - at - 2), "href"));
        size_t close = low.find("</a", end);
        std::string text = PlainText(html.substr(end + 1, close == std::string::npos ? std::string::npos : close - end - 1));
        if (href.empty()) continue;
        std::string resolved = Resolve(pageUrl, href);
        // A link without text, such as one around a picture, shows its address instead.
        page.links.push_back({text.empty() ? resolved : text, resolved});
        // Goes on behind this link's end tag. An unclosed link takes the rest of the page as its
        // text, but the search resumes just after its "<a", so later links are still found.
        if (close != std::string::npos) at = close;
    }
    return page;
}

// Leaves out untouched when the link is not a message. The query is split at "&" and "=" before
// decoding, so an encoded separator stays within its value. For "Path/?a=1&b&a=x%26y" the path is
// "Path", b is empty and a is "x&y", as a repeated name keeps its last value.
bool ParseMessage(const std::string& link, WebViewMessage& out) {
    const std::string prefix = std::string(kMessageScheme) + "://";
    if (Lower(link.substr(0, prefix.size())) != prefix) return false;
    std::string rest = link.substr(prefix.size());
    size_t q = rest.find('?');
    out = {};
    out.rawMessage = link;
    out.path = PercentDecode(rest.substr(0, q));
    while (!out.path.empty() && out.path.back() == '/') out.path.pop_back();
    if (q == std::string::npos) return true;
    std::string_view query(rest);
    query.remove_prefix(q + 1);
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        size_t eq = pair.find('=');
        if (!pair.empty())
            out.args[PercentDecode(pair.substr(0, eq))] =
                eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return true;
}

}  // namespace WebPages

// The copy constructor carries over only m_reference, so it is the one handle to remap.
void WebView::RemapReferences(const CloneMap& map) { map.RemapInPlace(m_reference); }

void WebView::OnDestroy() { m_request.Cancel(); }

void WebView::SetReferenceRect(RectTransform* rect) { m_reference = rect; }

// Creates the frame on first use and leaves it inactive, so UpdateFrame and Load may come before
// Show and build the page out of sight.
GameObject& WebView::Frame() {
    if (!m_frame) {
        GameObject& f = UI::CreateElement(gameObject(), "WebFrame");
        f.AddComponent<RectMask2D>();
        Mobile::Style::Rounded(f, Color::White());
        f.SetActive(false);
        m_frame = &f;
    }
    return *m_frame;
}

void WebView::UpdateFrame() {
    GameObject& f = Frame();
    RectTransform& rt = *f.GetComponent<RectTransform>();
    RectTransform* ref = m_reference.get();
    if (!ref) {
        rt.Stretch();
        return;
    }
    // The reference in the coordinates of the view's own rectangle (the canvas when it has none).
    Rect r = ref->WorldRect();
    Vector2 origin{0, 0};
    if (RectTransform* own = GetComponent<RectTransform>()) {
        Rect o = own->WorldRect();
        origin = {o.x, o.y};
    }
    // With anchors and pivot all at the bottom left, the position is a plain offset: a reference
    // at (100, 200) in a view at (40, 50) puts the frame at (60, 150).
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.anchoredPosition = {r.x - origin.x, r.y - origin.y};
    rt.sizeDelta = {r.width, r.height};
    // The frame's size decides how wide the links are and how many fit, so the page is laid out
    // anew.
    Rebuild();
}

void WebView::Show() { Frame().SetActive(true); }
void WebView::Hide() { Frame().SetActive(false); }
bool WebView::shown() const { return m_frame && m_frame->activeSelf(); }

void WebView::Load(const std::string& url) {
    // Drops an earlier load still on its way, so that its late reply cannot replace the page asked
    // for now.
    m_request.Cancel();
    m_url = url;
    m_page = {};
    m_error.clear();
    if (!WebPages::IsWebAddress(url)) {
        m_error = "not an http or https address";
        Log::Error("WebView: {} is not an http or https address; not loaded", Net::ScrubUrl(url));
        SetStatus("无法打开此页面");
        return;
    }
    SetStatus("加载中…");
    HttpRequest req;
    req.url = url;
    req.maxBodyBytes = kMaxPageBytes;
    // Net delivers from a later Poll and not inside Send, so m_request is set before the callback
    // clears it. LifeToken is the request's owner: once it expires the reply is dropped, which is
    // what lets the callback capture this.
    m_request = Net::Send(
        std::move(req),
        [this](const NetResult& r) {
            m_request = {};
            if (!r.ok) {
                m_error = r.error;
                Log::Error("WebView: cannot load {}: {}", Net::ScrubUrl(m_url), r.error);
                SetStatus("页面加载失败");
                return;
            }
            m_page = WebPages::Parse(r.body, m_url);
            Rebuild();
        },
        LifeToken());
}

// Emptying the page removes its links too, so ClickLink finds nothing while a status is shown. The
// text must not refer into m_page, which is cleared before s is read.
void WebView::SetStatus(const std::string& s) {
    m_page = {};
    m_page.title = s;
    Rebuild();
}

void WebView::Rebuild() {
    GameObject& f = Frame();
    if (Transform* old = f.transform().Find("Page")) {
        // Gone at the end of the frame; out of sight and out of the next rebuild's way now.
        old->gameObject().SetName("OldPage");
        old->gameObject().SetActive(false);
        Object::Destroy(old->gameObject());
    }
    GameObject& page = UI::CreateElement(f, "Page");
    page.GetComponent<RectTransform>()->Stretch();
    const Vector2 size = f.GetComponent<RectTransform>()->size();

    GameObject& bar = UI::CreateElement(page, "TitleBar");
    RectTransform& br = *bar.GetComponent<RectTransform>();
    br.anchorMin = {0, 1};
    br.anchorMax = {1, 1};
    br.pivot = {0.5f, 1};
    br.anchoredPosition = {0, 0};
    // The anchors span the frame's width, so a width of 0 here means no difference from it.
    br.sizeDelta = {0, kTitleHeight};
    bar.AddComponent<Image>().color = kTitleBar;
    GameObject& title = UI::CreateElement(bar, "Title");
    title.GetComponent<RectTransform>()->Stretch();
    Text& tt = Mobile::Style::Label(title, m_page.title, kTitleSize, Mobile::Style::kInk);
    tt.resizeTextForBestFit = true;
    tt.resizeTextMaxSize = kTitleSize;
    tt.resizeTextMinSize = kStatusSize - 8;

    const float width = std::max(0.0f, size.x - 2 * kPadding);
    // Worked for a frame 1000 high: top starts at 500 - 96 - 24 = 380 and falls by 112 + 18 = 130
    // a link, and no link may reach below -476. The sixth link ends at -382 and fits; a seventh
    // would end at -512, so six are drawn. The others stay in m_page and ClickLink still accepts
    // their index.
    float top = size.y / 2 - kTitleHeight - kPadding;  // from the frame's centre
    for (size_t i = 0; i < m_page.links.size(); ++i) {
        if (top - kLinkHeight < -size.y / 2 + kPadding) break;  // the frame is full
        GameObject& b = Mobile::Style::Place(page, "Link", {0, top - kLinkHeight / 2}, {width, kLinkHeight});
        Mobile::Style::Rounded(b, kLink);
        Button& button = b.AddComponent<Button>();
        button.transition = Selectable::Transition::Scale;
        // The button holds a handle and not a bare pointer, so a press does nothing once the view
        // is gone.
        Handle<WebView> self(this);
        button.onClick.Subscribe([self, i] {
            if (self) self->ClickLink(i);
        });
        GameObject& l = UI::CreateElement(b, "Label");
        l.GetComponent<RectTransform>()->Stretch();
        Text& lt = Mobile::Style::Label(l, m_page.links[i].text, kLinkSize, Mobile::Style::kButtonText);
        lt.resizeTextForBestFit = true;
        lt.resizeTextMaxSize = kLinkSize;
        lt.resizeTextMinSize = 20;
        top -= kLinkHeight + kLinkGap;
    }
}

// Returns true when the link was raised or handed to Load, even if that load fails later. An index
// out of range or another scheme, such as "mailto:", gives false.
bool WebView::ClickLink(size_t index) {
    if (index >= m_page.links.size()) return false;
    const std::string href = m_page.links[index].href;  // a handler may load another page
    WebViewMessage msg;
    if (WebPages::ParseMessage(href, msg)) {
        OnMessageReceived.Invoke(msg);
        return true;
    }
    if (WebPages::IsWebAddress(href)) {
        Load(href);
        return true;
    }
    Log::Warning("WebView: the link {} is neither a page nor a message; ignored", Net::ScrubUrl(href));
    return false;
}
