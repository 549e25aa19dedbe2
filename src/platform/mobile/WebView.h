#pragma once
// A web view stand-in: an in-game panel framed to a reference rectangle that fetches a
// page over HTTP(S) and shows its title and its links as buttons. A link to another
// http or https page is followed in the view; a link in the message scheme
// ("parrox://Path?name=value&...") is not loaded but raised as a page message, the way a
// phone's web view hands a page's messages to the game.
//
//   WebView& web = obj.AddComponent<WebView>();
//   web.SetReferenceRect(pageArea);
//   web.UpdateFrame();
//   web.Load("https://example.com/view/sb?type=a");
//   web.Show();
//   web.OnMessageReceived.Subscribe(this, &MyView::OnMessage);
//
// Main thread only. A reply that arrives after the view is gone is dropped.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/net/Net.h"

class RectTransform;

struct WebLink {
    std::string text;  // what the link says, tags stripped
    std::string href;  // resolved against the page's address
};

struct WebPage {
    std::string title;
    std::vector<WebLink> links;
};

struct WebViewMessage {
    std::string path;                           // "MoreGameMessage" of "parrox://MoreGameMessage?..."
    std::map<std::string, std::string> args;    // percent-decoded
    std::string rawMessage;                     // the whole link
};

namespace WebPages {
inline constexpr const char* kMessageScheme = "parrox";
// The title and the links (at most maxLinks) of an HTML page.
WebPage Parse(std::string_view html, const std::string& pageUrl, size_t maxLinks = 64);
// A link against the page's address: absolute, "//host/..", "/path" or relative.
std::string Resolve(const std::string& pageUrl, const std::string& href);
// A message link split into its path and arguments; false when it is not one.
bool ParseMessage(const std::string& link, WebViewMessage& out);
// http:// or https:// (any case).
bool IsWebAddress(std::string_view url);
}  // namespace WebPages

class WebView : public Behaviour<WebView> {
public:
    WebView() = default;
    WebView(const WebView& o) : Behaviour(o), m_reference(o.m_reference) {}  // a copy has no page

    Event<const WebViewMessage&> OnMessageReceived;

    // The rectangle the page fills; the frame follows it on UpdateFrame.
    void SetReferenceRect(RectTransform* rect);
    void UpdateFrame();
    // Fetches the page (http or https only); what was shown is replaced when it arrives.
    void Load(const std::string& url);
    // Shows the frame at once (no fade, no sliding edge), or hides it.
    void Show();
    void Hide();

    const std::string& url() const { return m_url; }
    const WebPage& page() const { return m_page; }
    bool loading() const { return m_request.active(); }
    const std::string& error() const { return m_error; }  // the last load's failure, if any
    bool shown() const;
    // What pressing the link does: follows it or raises it as a message. False for none.
    bool ClickLink(size_t index);

    void RemapReferences(const CloneMap& map) override;

protected:
    void OnDestroy() override;

private:
    GameObject& Frame();
    void Rebuild();
    void SetStatus(const std::string& s);

    Handle<RectTransform> m_reference;
    Handle<GameObject> m_frame;
    std::string m_url;
    WebPage m_page;
    std::string m_error;
    NetRequest m_request;
};
