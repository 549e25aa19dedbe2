// The web-view stand-in's reading of a page: its title, its links resolved against the
// page's address, and the message links split into a path and decoded arguments.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/mobile/WebView.h"
#include "platform/ui/UI.h"

namespace {

TEST(WebPagesTest, ResolvesLinksAgainstThePage) {
    const std::string page = "https://games.example.com/view/sb?type=a";
    struct Case {
        const char* href;
        const char* expected;
    } cases[] = {
        {"https://other.example.com/x", "https://other.example.com/x"},
        {"//cdn.example.com/p", "https://cdn.example.com/p"},
        {"/view/hb", "https://games.example.com/view/hb"},
        {"page2?x=1", "https://games.example.com/view/page2?x=1"},
        {"parrox://MoreGameMessage?id=1", "parrox://MoreGameMessage?id=1"},
    };
    for (const Case& c : cases) EXPECT_EQ(WebPages::Resolve(page, c.href), c.expected) << c.href;
    EXPECT_EQ(WebPages::Resolve("http://h.example.com", "a"), "http://h.example.com/a");
}

TEST(WebPagesTest, ReadsTitleAndLinks) {
    const std::string html =
        "<HTML><Title> 更多 &amp; <b>游戏</b>\n </TITLE>"
        "<abbr title=x>no link</abbr>"
        "<a class=\"big\" href=\"/one\">第 <i>一</i></a>"
        "<a href='two'>二</a>"
        "<a href=three>三</a>"
        "<a name=\"anchor\">no href</a>"
        "<a href=\"/four?a=1&amp;b=2\"></a>"
        "<a href=\"/unterminated\">five";
    WebPage p = WebPages::Parse(html, "http://s.example.com/dir/index.html");
    EXPECT_EQ(p.title, "更多 & 游戏");
    ASSERT_EQ(p.links.size(), 5u);
    EXPECT_EQ(p.links[0].text, "第 一");
    EXPECT_EQ(p.links[0].href, "http://s.example.com/one");
    EXPECT_EQ(p.links[1].href, "http://s.example.com/dir/two");
    EXPECT_EQ(p.links[2].href, "http://s.example.com/dir/three");
    EXPECT_EQ(p.links[3].text, "http://s.example.com/four?a=1&b=2") << "a link without text shows its address";
    EXPECT_EQ(p.links[4].text, "five");
}

TEST(WebPagesTest, HugeOrHostilePagesStayBounded) {
    std::string html = "<title>" + std::string(100000, 'x') + "</title>";
    for (int i = 0; i < 20000; ++i) html += "<a href=\"/p" + std::to_string(i) + "\">p</a><div><div><span>";
    WebPage p = WebPages::Parse(html, "http://s.example.com/", 64);
    EXPECT_EQ(p.links.size(), 64u);
    EXPECT_LE(p.title.size(), 256u);
    EXPECT_TRUE(WebPages::Parse("<a href=", "http://s.example.com/").links.empty());
    EXPECT_TRUE(WebPages::Parse("<title>", "http://s.example.com/").title.empty());
}

TEST(WebPagesTest, MessageLinksSplitIntoPathAndDecodedArguments) {
    WebViewMessage m;
    ASSERT_TRUE(WebPages::ParseMessage(
        "PARROX://MoreGameMessage/?id=7&appid=com.x&url=https%3A%2F%2Fs.example.com%2F%3Fa%3D1&name=a+b%E9%AA%91&flag", m));
    EXPECT_EQ(m.path, "MoreGameMessage");
    EXPECT_EQ(m.args.at("id"), "7");
    EXPECT_EQ(m.args.at("url"), "https://s.example.com/?a=1");
    EXPECT_EQ(m.args.at("name"), "a b骑");
    EXPECT_EQ(m.args.at("flag"), "");
    EXPECT_EQ(m.args.size(), 5u);
    ASSERT_TRUE(WebPages::ParseMessage("parrox://Ping", m));
    EXPECT_EQ(m.path, "Ping");
    EXPECT_TRUE(m.args.empty());
    EXPECT_FALSE(WebPages::ParseMessage("https://s.example.com/?x", m));
    ASSERT_TRUE(WebPages::ParseMessage("parrox://P?bad=%zz%4", m));
    EXPECT_EQ(m.args.at("bad"), "%zz%4") << "a broken escape stays as written";
}

TEST(WebPagesTest, OnlyHttpAndHttpsAreWebAddresses) {
    for (const char* yes : {"http://a", "HTTPS://a", "https://a/b?c"}) EXPECT_TRUE(WebPages::IsWebAddress(yes)) << yes;
    for (const char* no : {"javascript:alert(1)", "file:///etc/passwd", "ftp://a", "", "http:/a", "parrox://x"})
        EXPECT_FALSE(WebPages::IsWebAddress(no)) << no;
}

// Pages replaced within one frame: the old ones wait for the frame's end to go, and only
// the newest may show meanwhile.
TEST(WebViewTest, PagesReplacedInOneFrameLeaveOneShown) {
    Engine::Reset();
    GameObject& root = GameObject::Create("View");
    root.AddComponent<Canvas>();
    root.AddComponent<RectTransform>().Stretch();
    WebView& web = root.AddComponent<WebView>();
    web.UpdateFrame();
    web.Show();
    for (const char* url : {"file:///a", "ftp://b", "javascript:c", "about:d"}) web.Load(url);
    EXPECT_FALSE(web.loading()) << "only http and https are fetched";
    EXPECT_EQ(web.error(), "not an http or https address");
    Transform* frame = root.transform().Find("WebFrame");
    ASSERT_NE(frame, nullptr);
    int shown = 0;
    for (int i = 0; i < frame->childCount(); ++i) shown += frame->GetChild(i)->gameObject().activeSelf();
    EXPECT_EQ(shown, 1);
    Engine::Frame(1.0f / 60);
    EXPECT_EQ(frame->childCount(), 1);
    Engine::Reset();
}

}  // namespace
