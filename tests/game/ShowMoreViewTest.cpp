// The more-games page against a loopback HTTP server: the portrait view asks for the "sb"
// page with the game and the percent-encoded device id, page messages open the browser
// only when whole and http(s), the buttons close or stay.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

// OpenSSL's "UI" type would clash with the UI kit's namespace; these tests serve plain HTTP.
#undef CPPHTTPLIB_OPENSSL_SUPPORT
#include "platform/net/NetPeers.h"

#include "GameTestFixture.h"
#include "platform/app/App.h"
#include "platform/base/Settings.h"
#include "platform/mobile/MobileKit.h"
#include "platform/mobile/WebView.h"
#include "platform/net/Net.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/Widgets.h"
#include "services/ShowMoreView.h"

using namespace nettest;

namespace {

const char* kPage = R"html(<html><head><title>更多好玩的游戏</title></head><body>
<a href="parrox://MoreGameMessage?id=7&appid=com.example.tower&url=https%3A%2F%2Fstore.example.com%2Fapp%3Fid%3D7">塔楼冲冲冲</a>
<a href="parrox://MoreGameMessage?id=8&appid=com.example.no">没有地址的游戏</a>
<a href="parrox://MoreGameMessage?id=9&appid=com.example.js&url=javascript%3Aalert(1)">脚本地址</a>
<a href='/view/sb/page2?type=a'>下一页</a>
</body></html>)html";

class ShowMoreViewTest : public GameTestFixture {
protected:
    LoopbackServer<httplib::Server> http;
    // Held by the handler while it appends, since the server answers on threads other than the
    // test's.
    std::mutex mutex;
    std::vector<httplib::Request> requests;
    std::atomic<bool> release{false};  // lets the slow page answer

    void SetUp() override {
        GameTestFixture::SetUp();
        Settings::Clear();
        Mobile::SetBrowserLaunch(Mobile::BrowserLaunch::Never);
        Mobile::ClearOpenedURLs();
        Engine::SetTweenHook([](float s, float u) { Tweens::Update(s, u); });
        // The pattern has to match the whole path, so it takes /view/sb and /view/sb/page2 but
        // leaves /slow/view/sb to the route below.
        http.server.Get(R"(/view/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lk(mutex);
                requests.push_back(req);
            }
            res.set_content(req.path.find("page2") != std::string::npos ? "<title>第二页</title>" : kPage,
                            "text/html; charset=utf-8");
        });
        http.server.Get("/slow/view/sb", [this](const httplib::Request&, httplib::Response& res) {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            res.set_content(kPage, "text/html");
        });
        // The slow handler's loop has no time limit, so a test that ends early must still free it
        // or its thread would wait for ever.
        http.onStop = [this] { release = true; };
        ASSERT_TRUE(http.Start());
        // The trailing slash must not turn into a double one in the request: the first test
        // expects the path to be exactly /view/sb.
        Settings::SetString("moregames.server_url", http.Url("") + "/");
        Settings::SetString("moregames.home_url", "https://publisher.example.com/");
    }
    void TearDown() override {
        Net::CancelAll();
        http.Stop();
        Settings::Clear();
        GameTestFixture::TearDown();
    }
    // True means only that loading ended, not that it succeeded, so callers go on to check the
    // error, the title or the links. The sleep gives the server's thread real time to answer
    // between two checks.
    static bool Loaded(WebView& w) {
        return Engine::RunUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return !w.loading();
            },
            5000);
    }
    // Gives the first link with exactly this text, or -1. Callers assert the result is not
    // negative before the cast to size_t, which would turn -1 into a huge index.
    int LinkIndex(WebView& w, const std::string& text) {
        for (size_t i = 0; i < w.page().links.size(); ++i)
            if (w.page().links[i].text == text) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(ShowMoreViewTest, PortraitAsksForTheSbPageWithTheEncodedDeviceId) {
    // The id holds spaces and Chinese characters, the two kinds of text that break a query string
    // when they are not encoded.
    MoreGameWebView* view = MoreGameWebView::ShowMoreView(1234, "a b 骑士");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->gameObject().name(), "MoreGameWebView_Ver");
    WebView& web = *view->webView;
    EXPECT_TRUE(web.shown());
    ASSERT_TRUE(Loaded(web));
    EXPECT_EQ(web.error(), "");
    EXPECT_EQ(web.page().title, "更多好玩的游戏");
    ASSERT_EQ(requests.size(), 1u);
    const httplib::Request& r = requests[0];
    EXPECT_EQ(r.path, "/view/sb");
    EXPECT_EQ(r.get_param_value("type"), "a");
    EXPECT_EQ(r.get_param_value("gameid"), "1234");
    // httplib decodes parameters, so this shows that the id survives the round trip. The raw
    // target below fixes the encoding itself: a space becomes %20, not a plus sign, and each
    // Chinese character becomes its three UTF-8 bytes.
    EXPECT_EQ(r.get_param_value("idfa"), "a b 骑士");
    EXPECT_EQ(r.target, "/view/sb?type=a&gameid=1234&idfa=a%20b%20%E9%AA%91%E5%A3%AB");

    // The page framed to the page area, as the player sees it.
    Engine::RunFrames(2);
    Rect frame = web.transform().Find("WebFrame")->gameObject().GetComponent<RectTransform>()->WorldRect();
    Rect area = view->pageArea->WorldRect();
    EXPECT_NEAR(frame.x, area.x, 0.5f);
    EXPECT_NEAR(frame.y, area.y, 0.5f);
    EXPECT_NEAR(frame.width, area.width, 0.5f);
    EXPECT_NEAR(frame.height, area.height, 0.5f);
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    App::DrawFrame(*ctx);
    // Only the saving is checked. The picture goes to the build directory for a person to look at.
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/more_games.png").ok());
}

TEST_F(ShowMoreViewTest, PageMessagesOpenOnlyWholeWebAddresses) {
    MoreGameWebView* view = MoreGameWebView::ShowMoreView(5, "dev");
    ASSERT_NE(view, nullptr);
    WebView& web = *view->webView;
    ASSERT_TRUE(Loaded(web));
    struct Case {
        const char* link;
        std::vector<std::string> opened;
        const char* error;  // a part of the error logged, or null
    } cases[] = {
        {"塔楼冲冲冲", {"https://store.example.com/app?id=7"}, nullptr},
        {"没有地址的游戏", {}, "MoreGameMessage without url"},
        {"脚本地址", {}, "not an http or https address"},
    };
    // The browser list is cleared for each row, so an address opened by the first link can't count
    // for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        Mobile::ClearOpenedURLs();
        LogCapture log;
        int i = LinkIndex(web, c.link);
        ASSERT_GE(i, 0);
        // The click is expected to return true for the refused messages as well. A refusal shows
        // only in the empty browser list and the logged error.
        EXPECT_TRUE(web.ClickLink(static_cast<size_t>(i)));
        EXPECT_EQ(Mobile::OpenedURLs(), c.opened);
        // The success text holds the first link's id and appid, so another row without an error
        // would need its own expected text.
        if (c.error) EXPECT_TRUE(log.HasContaining(LogLevel::Error, c.error));
        else EXPECT_TRUE(log.HasContaining(LogLevel::Log, "MoreGameMessage id:7 appid:com.example.tower url:"));
    }
    // A plain link is followed inside the view.
    int next = LinkIndex(web, "下一页");
    ASSERT_GE(next, 0);
    web.ClickLink(static_cast<size_t>(next));
    ASSERT_TRUE(Loaded(web));
    EXPECT_EQ(web.page().title, "第二页");
    EXPECT_EQ(requests.back().path, "/view/sb/page2");
    // The list was last cleared before the javascript link, which opened nothing, so an entry here
    // could only come from the plain link.
    EXPECT_TRUE(Mobile::OpenedURLs().empty());
}

TEST_F(ShowMoreViewTest, SecondViewReusesTheTemplateAndButtonsCloseOrStay) {
    std::vector<int> clicks;
    MoreGameWebView::OnMoreGameBtnClick().Subscribe([&](int b) { clicks.push_back(b); });
    // The event is static and outlives the test, while the subscriber holds a reference to the
    // local vector. Declared after that vector, this guard is destroyed before it, so no later
    // click can reach a dead list.
    struct Unsubscribe {
        ~Unsubscribe() { MoreGameWebView::OnMoreGameBtnClick().Clear(); }  // also when an assertion returns early
    } unsubscribe;
    MoreGameWebView* first = MoreGameWebView::ShowMoreView(1, "d");
    ASSERT_NE(first, nullptr);
    // Counted after the first view, which may add a template; the second view must not add
    // another.
    const int templates = Object::TemplateCount();
    MoreGameWebView* second = MoreGameWebView::ShowMoreView(1, "d");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Object::TemplateCount(), templates);
    // Handles can still be asked once their objects are destroyed, which the raw view pointers do
    // not allow.
    Handle<GameObject> a(first->gameObject()), b(second->gameObject());

    // The buttons, pressed as the player would, each on its own view.
    auto press = [](GameObject& view, const char* name) {
        Transform* t = view.transform().Find(std::string("BG/") + name);
        ASSERT_NE(t, nullptr) << name;
        t->gameObject().GetComponent<Button>()->onClick.Invoke();
    };
    press(*b, "MoreGame");
    EXPECT_EQ(Mobile::OpenedURLs(), std::vector<std::string>{"https://publisher.example.com/"});
    Engine::RunFrames(1);
    EXPECT_TRUE(b) << "the more-games button leaves the view open";
    press(*b, "Play");
    press(*a, "Close");
    Engine::RunFrames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // In the order pressed: MoreGame reports 2, Play 1 and Close 0.
    EXPECT_EQ(clicks, (std::vector<int>{2, 1, 0}));
}

TEST_F(ShowMoreViewTest, ReplyAfterTheViewIsGoneIsDropped) {
    // Sends the request to the handler that blocks until the release flag is set, so the view can
    // be destroyed while its reply is still outstanding.
    Settings::SetString("moregames.server_url", http.Url("/slow"));
    MoreGameWebView* view = MoreGameWebView::ShowMoreView(3, "d");
    ASSERT_NE(view, nullptr);
    Engine::RunFrames(3);
    ASSERT_TRUE(view->webView->loading());
    Object::Destroy(view->gameObject());
    Engine::RunFrames(1);
    release = true;
    EXPECT_TRUE(Net::WaitAll(5));
    // Gives a late reply frames in which to arrive. A callback that still touched the destroyed
    // view would do so here.
    Engine::RunFrames(3);
    EXPECT_TRUE(Mobile::OpenedURLs().empty());
}

TEST_F(ShowMoreViewTest, OffWithoutAServerAndOnlyForWebAddresses) {
    struct Case {
        const char* server;
        const char* log;
    } cases[] = {{"", "no more-games server set"}, {"file:///etc", "not an http or https address"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        Settings::SetString("moregames.server_url", c.server);
        LogCapture log;
        EXPECT_EQ(MoreGameWebView::ShowMoreView(1, "d"), nullptr);
        EXPECT_EQ(Object::FindObjectOfType<WebView>(), nullptr);
        // The two refusals are logged at different levels, so either level is accepted and the
        // text tells the cases apart.
        EXPECT_TRUE(log.HasContaining(LogLevel::Log, c.log) || log.HasContaining(LogLevel::Error, c.log));
    }
}

}  // namespace
