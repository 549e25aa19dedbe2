/*
 * Drives the mobile layer's dialogs, toasts, delayed calls, browser requests, screenshots and
 * share sheet through simulated frames, and checks what a player would see and which callbacks
 * run. The fixture loads scene "A" and empties the recorded lists. Tests then feed input through
 * Key and Tap, or let time pass with Engine::RunFrames. Results are read back by searching the
 * live scene for named objects, from callback counters, or from pixels of an offscreen render.
 * Mobile, Input, Engine and the scene registry are shared by the whole process, so set-up and
 * tear-down both reset them. The share tests add a temporary data folder and settings on top of
 * that.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/mobile/MobileKit.h"
#include "platform/render/RenderContext.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Base fixture: a fresh engine with two tiny scenes, "A" already loaded and "B" there as somewhere
// to go. The static helpers act as the player's hands and eyes.
class MobileKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Input::Reset();
        // The registry must be empty before "A" and "B" are registered, and both must be
        // registered before LoadScene can find "A".
        SceneManager::ClearRegistry();
        SceneManager::RegisterScene("A", [](Scene& s) { s.CreateRoot("A"); });
        SceneManager::RegisterScene("B", [](Scene& s) { s.CreateRoot("B"); });
        ASSERT_NE(SceneManager::LoadScene("A"), nullptr);
        // These lists outlive a single test, and tests compare their exact sizes, so leftovers
        // would break the counts.
        Mobile::ClearOpenedURLs();
        Mobile::ClearToastsShown();
        Mobile::ClearSharedItems();
    }
    void TearDown() override {
        Engine::Reset();
        Input::Reset();
        SceneManager::ClearRegistry();
        // One test switches the launch mode to Never; putting it back here keeps that from
        // reaching the next test.
        Mobile::SetBrowserLaunch(Mobile::BrowserLaunch::WhenDisplayed);
    }

    // A full press takes two frames, one with the key down and one with it up. Each starts with
    // BeginFrame so the key change belongs to that frame alone. Any callback has run by the time
    // this returns.
    static void Key(KeyCode key) {
        Input::BeginFrame();
        Input::FeedKey(key, true);
        Engine::Frame(1 / 60.0f);
        Input::BeginFrame();
        Input::FeedKey(key, false);
        Engine::Frame(1 / 60.0f);
    }
    // Presses and releases at the same point over two frames. The position is fed again each time,
    // before the button, so both halves of the click land on the same spot.
    static void Tap(Vector2 p) {
        for (bool down : {true, false}) {
            Input::BeginFrame();
            Input::FeedPointerPosition(p);
            Input::FeedMouseButton(0, down);
            Engine::Frame(1 / 60.0f);
        }
    }
    // The centre of the shown dialog's button ("Positive" or "Negative").
    static Vector2 ButtonAt(const char* name) {
        GameObject* root = GameObject::Find("MobileDialogs");
        // {-1, -1} stands for "no such button". Tests compare x with -1 to prove that a button is
        // absent.
        if (!root) return {-1, -1};
        for (RectTransform* rt : root->GetComponentsInChildren<RectTransform>())
            if (rt->gameObject().name() == name && rt->gameObject().activeInHierarchy()) {
                Rect r = rt->WorldRect();
                return {r.x + r.width / 2, r.y + r.height / 2};
            }
        return {-1, -1};
    }
    // Unlike ButtonAt this doesn't ask whether the object is active. An empty result means there
    // is no dialog root, or no text named "Title" under it.
    static std::string ShownTitle() {
        GameObject* root = GameObject::Find("MobileDialogs");
        if (!root) return {};
        for (Text* t : root->GetComponentsInChildren<Text>())
            if (t->gameObject().name() == "Title") return t->text;
        return {};
    }

    struct Counts {
        int positive = 0, negative = 0;
    };
    // Both callbacks hold a reference to c, so the Counts must still exist whenever an answer can
    // arrive.
    static void Ask(const std::string& title, Counts& c) {
        Mobile::ShowDialog(title, {"可以给个评价吗？", "您的评价是我们最大的动力！"}, "去评价", [&c] { ++c.positive; },
                           "以后再说", [&c] { ++c.negative; });
    }
};

TEST_F(MobileKitTest, EachAnswerCallsItsCallbackOnceByKeyOrByTouch) {
    struct Case {
        const char* how;
        bool positive;
    };
    // Runs every way of answering in turn. Each round starts with new counters, so a count of 1
    // can only come from that round's own answer.
    for (Case k : {Case{"enter", true}, Case{"escape", false}, Case{"tap positive", true}, Case{"tap negative", false}}) {
        SCOPED_TRACE(k.how);
        Counts c;
        Ask("评价", c);
        ASSERT_TRUE(Mobile::IsDialogShown());
        // Copied into a std::string so that == compares the text and not two pointers.
        std::string how = k.how;
        if (how == "enter") Key(KeyCode::Return);
        else if (how == "escape") Key(KeyCode::Escape);
        else Tap(ButtonAt(k.positive ? "Positive" : "Negative"));
        EXPECT_FALSE(Mobile::IsDialogShown());
        // Further keys and answers find no dialog.
        Key(KeyCode::Return);
        Key(KeyCode::Escape);
        EXPECT_FALSE(Mobile::AnswerDialog(true));
        EXPECT_EQ(c.positive, k.positive ? 1 : 0);
        EXPECT_EQ(c.negative, k.positive ? 0 : 1);
        // One frame is allowed for the view to leave the scene before ButtonAt searches again.
        Engine::RunFrames(1);
        EXPECT_EQ(ButtonAt("Positive").x, -1);  // the view is gone
    }
}

TEST_F(MobileKitTest, AMessageHasOneButtonAndEveryWayOutIsItsOk) {
    for (KeyCode key : {KeyCode::Return, KeyCode::Escape}) {
        int ok = 0;
        Mobile::ShowMessage("评价", "评价完成!", [&ok] { ++ok; });
        EXPECT_EQ(ShownTitle(), "评价");
        EXPECT_EQ(ButtonAt("Negative").x, -1);
        EXPECT_GE(ButtonAt("Positive").x, 0);
        // The first press closes the message and the second finds nothing to answer, so ok must
        // stop at 1 for Return and for Escape alike.
        Key(key);
        Key(key);
        EXPECT_EQ(ok, 1);
    }
}

TEST_F(MobileKitTest, TheDialogIsModalForTouches) {
    // A button under the dialog, on an ordinary canvas.
    GameObject& canvas = GameObject::Create("Game");
    // A high order on purpose: the dialog has to stop touches even from reaching a canvas that
    // sorts well up.
    canvas.AddComponent<Canvas>().sortingOrder = 100;
    GameObject& e = UI::CreateElement(canvas, "Behind");
    e.GetComponent<RectTransform>()->Stretch();
    e.AddComponent<Image>();
    int behind = 0;
    e.AddComponent<Button>().onClick.Subscribe([&behind] { ++behind; });

    // Proves the button can be reached at this point. Without this tap, an unchanged count under
    // the dialog would show nothing.
    Tap({360, 100});
    EXPECT_EQ(behind, 1);
    Counts c;
    Ask("评价", c);
    Tap({360, 100});    // outside the panel: on the dimmed backdrop
    Tap({360, 640});    // on the panel, between its texts
    EXPECT_EQ(behind, 1);
    EXPECT_TRUE(Mobile::IsDialogShown());
    EXPECT_EQ(c.positive + c.negative, 0);
    Tap(ButtonAt("Positive"));
    EXPECT_EQ(c.positive, 1);
    // The same point works again once the dialog is answered, so the block ends with it.
    Tap({360, 100});
    EXPECT_EQ(behind, 2);
}

TEST_F(MobileKitTest, ASecondDialogWaitsForTheFirstAndShowsBeforeItsCallback) {
    std::vector<std::string> order;
    // The callback reads the title while it runs, which records which dialog was on screen at that
    // moment. The negative side has no callback.
    Mobile::ShowDialog("一", {"a"}, "好", [&] { order.push_back("one:" + ShownTitle()); }, "不", {});
    Mobile::ShowMessage("二", "b", [&] { order.push_back("two"); });
    EXPECT_EQ(ShownTitle(), "一");
    // The open dialog isn't counted as queued: two were asked for, one waits.
    EXPECT_EQ(Mobile::QueuedDialogCount(), 1);
    Key(KeyCode::Return);
    Engine::RunFrames(1);
    EXPECT_EQ(ShownTitle(), "二");
    EXPECT_EQ(Mobile::QueuedDialogCount(), 0);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], "one:二");  // the one in line was already up when the callback ran
    Key(KeyCode::Return);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_FALSE(Mobile::IsDialogShown());
}

TEST_F(MobileKitTest, ACallbackMayOpenAnotherDialogOrLoadAScene) {
    int done = 0;
    Mobile::ShowDialog("评价", {"a"}, "去评价", [&] { Mobile::ShowMessage("评价", "评价完成!", [&] { ++done; }); },
                       "以后再说", {});
    // The press that answers the first dialog must not answer the message its callback opens. Key
    // runs a press and a release frame, and the message is still up after both; only the next
    // press closes it.
    Key(KeyCode::Return);
    EXPECT_TRUE(Mobile::IsDialogShown());
    Key(KeyCode::Return);
    EXPECT_EQ(done, 1);

    Counts c;
    Mobile::ShowDialog("走", {"a"}, "好", [&] {
        ++c.positive;
        SceneManager::LoadScene("B");
    }, "不", {});
    Key(KeyCode::Return);
    // The load was asked for from inside a callback, in the middle of a frame, so the scene is
    // checked after two more frames.
    Engine::RunFrames(2);
    EXPECT_EQ(c.positive, 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "B");
    EXPECT_FALSE(Mobile::IsDialogShown());
}

// Closing by scene load counts as neither answer. All four counters must stay at zero, even when
// Return and Escape are pressed afterwards.
TEST_F(MobileKitTest, ASceneLoadDropsOpenAndQueuedDialogsWithoutACall) {
    Counts open, queued;
    Ask("一", open);
    Ask("二", queued);
    SceneManager::LoadScene("B");
    Engine::RunFrames(2);
    EXPECT_FALSE(Mobile::IsDialogShown());
    EXPECT_EQ(Mobile::QueuedDialogCount(), 0);
    Key(KeyCode::Return);
    Key(KeyCode::Escape);
    EXPECT_EQ(open.positive + open.negative + queued.positive + queued.negative, 0);

    // The next one opens in the new scene.
    Counts next;
    Ask("三", next);
    EXPECT_TRUE(Mobile::IsDialogShown());
    EXPECT_EQ(GameObject::Find("MobileDialogs")->scene()->name(), "B");
    Key(KeyCode::Return);
    EXPECT_EQ(next.positive, 1);
}

TEST_F(MobileKitTest, TheKeysBelongToTheDialogInTheFrameItCloses) {
    Counts c;
    Ask("评价", c);
    EXPECT_TRUE(Mobile::DialogTookKeys());
    // Fed by hand because Key would also run the release frame, and by then DialogTookKeys is
    // already false. The check has to fall between the two frames.
    Input::BeginFrame();
    Input::FeedKey(KeyCode::Escape, true);
    Engine::Frame(1 / 60.0f);
    EXPECT_FALSE(Mobile::IsDialogShown());
    EXPECT_TRUE(Mobile::DialogTookKeys());  // a screen's back key looks after the dialog
    Input::BeginFrame();
    Input::FeedKey(KeyCode::Escape, false);
    Engine::Frame(1 / 60.0f);
    EXPECT_FALSE(Mobile::DialogTookKeys());
}

TEST_F(MobileKitTest, KeysWaitWhileTheSharedInputLockIsOn) {
    Counts c;
    Ask("评价", c);
    InputLock::SetLocked(true);
    // This press starts and ends under the lock and isn't kept for later: after unlocking, a new
    // press is needed and gives exactly one answer.
    Key(KeyCode::Return);
    EXPECT_TRUE(Mobile::IsDialogShown());
    InputLock::SetLocked(false);
    Key(KeyCode::Return);
    EXPECT_EQ(c.positive, 1);
}

TEST_F(MobileKitTest, DelayedCallsInGameTimeAndInRealTime) {
    int game = 0, real = 0;
    Mobile::DelayedCall(1.0f, [&] { ++game; });
    Mobile::DelayedCall(1.0f, [&] { ++real; }, true);
    // With game time stopped, 70 frames at 60 a second are about 1.17 s of real time, so just the
    // real-time call is due.
    Time::SetTimeScale(0);
    Engine::RunFrames(70);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1);
    // Game time starts from zero here: 55 frames are about 0.92 s, too early for the 1 s call, and
    // 10 more make about 1.08 s.
    Engine::RunFrames(55);
    EXPECT_EQ(game, 0);
    Engine::RunFrames(10);
    EXPECT_EQ(game, 1);

    // Tied to an owner: gone with it.
    GameObject& owner = GameObject::Create("Owner");
    Component& c = owner.AddComponent<Canvas>();
    int owned = 0;
    Mobile::DelayedCall(0.5f, [&] { ++owned; }, c);
    Object::Destroy(owner);
    // 60 frames are twice the 0.5 s delay, so the call would have shown up if the owner's end
    // hadn't dropped it.
    Engine::RunFrames(60);
    EXPECT_EQ(owned, 0);

    LogCapture log;
    Mobile::DelayedCall(0.1f, {});
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "DelayedCall"));
}

// A request that launches nothing still returns ok and is recorded, which lets tests and headless
// runs see what would have opened.
TEST_F(MobileKitTest, TheBrowserOnlyRecordsWithoutADisplay) {
    LogCapture log;
    EXPECT_TRUE(Mobile::OpenURL("https://example.invalid/service/term?gameid=7").ok());
    ASSERT_EQ(Mobile::OpenedURLs().size(), 1u);
    EXPECT_EQ(Mobile::OpenedURLs()[0], "https://example.invalid/service/term?gameid=7");
    EXPECT_TRUE(log.HasContaining(LogLevel::Log, "not launched"));
    EXPECT_FALSE(log.HasContaining(LogLevel::Log, "Opened in the browser"));

    Mobile::SetBrowserLaunch(Mobile::BrowserLaunch::Never);
    EXPECT_TRUE(Mobile::OpenURL("https://example.invalid/2").ok());
    EXPECT_EQ(Mobile::OpenedURLs().size(), 2u);

    // An empty address fails, logs an error and isn't recorded, so the list stays at two.
    Status empty = Mobile::OpenURL("");
    EXPECT_FALSE(empty.ok());
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "OpenURL"));
    EXPECT_EQ(Mobile::OpenedURLs().size(), 2u);
}

TEST_F(MobileKitTest, TheDialogDrawsItsPanelAndButtonsInTheMiddle) {
    Counts c;
    Ask("评价", c);
    Engine::RunFrames(1);
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    // White makes the dimming measurable: an untouched edge pixel would read 1.0 in red, and the
    // test wants less than 0.6.
    ctx->Clear(Color::White());
    UI::DrawAll(*ctx);
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/mobile_dialog.png").ok());
    const Image2D img = ctx->Capture();
    // UI points count y from the bottom and image rows from the top, hence the flip. In an image
    // 100 rows high, y = 5 reads row 94.
    auto at = [&](Vector2 p) { return UnpackColor(img.At(static_cast<int>(p.x), img.height - 1 - static_cast<int>(p.y))); };
    // Dimmed white at the edge, the orange positive button, the grey-blue negative one.
    Color edge = at({5, 5});
    EXPECT_LT(edge.r, 0.6f);
    // Sampled 40 units above the centre, to read the button's face and not its label.
    Color pos = at(ButtonAt("Positive") + Vector2(0, 40));
    EXPECT_GT(pos.r, 0.85f);
    EXPECT_LT(pos.b, 0.3f);
    Color neg = at(ButtonAt("Negative") + Vector2(0, 40));
    EXPECT_GT(neg.b, neg.r);
}


// The shown toast's text, or empty.
std::string ToastText() {
    GameObject* root = GameObject::Find("MobileToasts");
    if (!root) return {};
    // Inactive texts are skipped, so an empty result covers both a missing root and a toast that
    // isn't showing.
    for (Text* t : root->GetComponentsInChildren<Text>())
        if (t->gameObject().activeInHierarchy()) return t->text;
    return {};
}

TEST_F(MobileKitTest, ToastsShowInTurnForTheirRealTimeAndOutliveASceneLoad) {
    Mobile::ShowToast("5 秒后强制退出");          // short: 2 s
    Mobile::ShowToast("恭喜您认证成功！", true);  // long: 3.5 s, after the first
    // Both are listed as soon as they are asked for, although the second is still waiting its
    // turn.
    EXPECT_EQ(Mobile::ToastsShown(), (std::vector<std::string>{"5 秒后强制退出", "恭喜您认证成功！"}));
    Time::SetTimeScale(0);  // a paused game still shows its notices
    Engine::RunFrames(2);
    EXPECT_EQ(ToastText(), "5 秒后强制退出");
    ASSERT_NE(SceneManager::LoadScene("B"), nullptr);
    // 122 frames in all, about 2.03 s: the first toast's 2 s are over and the second has taken its
    // place, in a different scene.
    Engine::RunFrames(60 * 2);
    EXPECT_EQ(ToastText(), "恭喜您认证成功！");
    // Now 302 frames, about 5.03 s, still short of the 5.5 s both toasts need together. The 40
    // frames below bring it to 342, about 5.7 s, and past the end.
    Engine::RunFrames(60 * 3);
    EXPECT_TRUE(Mobile::IsToastShown());
    Engine::RunFrames(40);
    EXPECT_FALSE(Mobile::IsToastShown());
    EXPECT_EQ(ToastText(), "");
    Time::SetTimeScale(1);

    // Near the bottom, inside the screen, and no obstacle to a press.
    Mobile::ShowToast("这是一条很长很长的提示，它需要换行才能放进屏幕里面，不能被截断也不能超出边框");
    Engine::RunFrames(15);
    GameObject* root = GameObject::Find("MobileToasts");
    ASSERT_NE(root, nullptr);
    for (RectTransform* rt : root->GetComponentsInChildren<RectTransform>()) {
        if (rt->gameObject().name() != "Toast") continue;
        const Rect r = rt->WorldRect();
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.width, 720);
        // y counts from the bottom of the screen, so a small value means low down.
        EXPECT_LT(r.y, 400);
        EXPECT_FALSE(UI::IsOverGraphic({r.x + r.width / 2, r.y + r.height / 2}));
    }
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    ctx->Clear(Color(0.55f, 0.75f, 0.9f, 1));
    UI::DrawAll(*ctx);
    EXPECT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/mobile_toast.png").ok());
}

TEST_F(MobileKitTest, AScreenshotIsTheFrameAsDrawnAndOwnersThatWentGetNoAnswer) {
    GameObject& canvas = GameObject::Create("Shot");
    canvas.SetLayer(Layers::UI);
    canvas.AddComponent<Canvas>();
    GameObject& red = UI::CreateElement(canvas, "Red");
    red.GetComponent<RectTransform>()->Stretch();
    red.AddComponent<Image>().color = Color(1, 0, 0, 1);

    SpritePtr got;
    int calls = 0, chained = 0, owned = 0;
    GameObject& owner = GameObject::Create("Owner");
    Canvas& ownerPart = owner.AddComponent<Canvas>();
    Mobile::CaptureScreenshot([&](SpritePtr s) {
        got = s;
        ++calls;
        // Asked from inside an answer: it waits for the next frame's picture, by which
        // time an owner destroyed now is gone.
        Mobile::CaptureScreenshot([&](SpritePtr s2) { chained += s2 != nullptr; });
        // Asked for while the owner is still alive, and only then is the owner destroyed. The
        // request stays pending until the next frame, where it ends without a call.
        Mobile::CaptureScreenshot([&](SpritePtr) { ++owned; }, ownerPart);
        Object::Destroy(owner);
    });
    EXPECT_EQ(Mobile::PendingScreenshots(), 1);
    Engine::RunFrames(1);
    ASSERT_EQ(calls, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->width(), RenderContext::kLogicalWidth);
    EXPECT_EQ(got->height(), RenderContext::kLogicalHeight);
    const Color mid = UnpackColor(got->image().At(360, 640));
    EXPECT_GT(mid.r, 0.9f);
    EXPECT_LT(mid.g, 0.1f);
    // Neither request made inside the answer is served by the same frame. Both are pending here,
    // the doomed one included, and the next frame settles them: chained becomes 1 and owned stays
    // 0.
    EXPECT_EQ(chained, 0);
    EXPECT_EQ(Mobile::PendingScreenshots(), 2);
    Engine::RunFrames(1);
    EXPECT_EQ(chained, 1);
    EXPECT_EQ(owned, 0);
    EXPECT_EQ(calls, 1);

    // A reset drops what was asked of the old world.
    Mobile::CaptureScreenshot([&](SpritePtr) { ++calls; });
    // Pending requests hold callbacks into the old world, so the reset must empty the list; calls
    // staying at 1 shows that none slipped through.
    Engine::Reset();
    EXPECT_EQ(Mobile::PendingScreenshots(), 0);
    Engine::RunFrames(1);
    EXPECT_EQ(calls, 1);
}

// Adds a private data folder and a scripted share sheet, which by default answers "success" after
// half a second.
class MobileShareTest : public MobileKitTest {
protected:
    void SetUp() override {
        // The base goes first, since it resets the engine; the folder and settings are then laid
        // over a clean start.
        MobileKitTest::SetUp();
        m_data = MakeTempDir("share");
        Paths::SetDataDir(m_data);
        Settings::SetString("mobile.share_answer", "success");
        Settings::SetString("mobile.share_seconds", "0.5");
    }
    void TearDown() override {
        // Clears the scripted answer and delay so that later tests don't inherit them.
        Settings::Clear();
        MobileKitTest::TearDown();
    }
    std::filesystem::path m_data;
};

TEST_F(MobileShareTest, TheSheetAnswersAsSetAndKeepsWhatWasShared) {
    struct Case {
        const char* answer;
        Mobile::ShareResult want;
        bool kept;
    } cases[] = {
        {"success", Mobile::ShareResult::Success, true},
        {"fail", Mobile::ShareResult::Failed, false},
        {"cancel", Mobile::ShareResult::Cancelled, false},
        {"maybe", Mobile::ShareResult::Failed, false},  // a typo never reads as success
    };
    Image2D img(8, 4, Color(0, 0, 1, 1));
    auto picture = std::make_shared<const Sprite>(std::move(img));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Files from the previous case would be counted again: the picture kept by "success" would
        // make "fail" look as if it had kept one.
        std::filesystem::remove_all(m_data / "shares");
        Settings::SetString("mobile.share_answer", c.answer);
        int calls = 0;
        Mobile::ShareResult got{};
        Mobile::Share({"通关失败了,快来帮帮我", "https://img.example/run.gif", picture}, [&](Mobile::ShareResult r) {
            got = r;
            ++calls;
        });
        Time::SetTimeScale(0);  // real time: a paused game still gets its answer
        // 20 frames are about 0.33 s, before the 0.5 s answer; the next 20 reach about 0.67 s,
        // after it.
        Engine::RunFrames(20);
        EXPECT_EQ(calls, 0);
        Engine::RunFrames(20);
        // Restored before the ASSERT, which leaves the test at once on failure.
        Time::SetTimeScale(1);
        ASSERT_EQ(calls, 1);
        EXPECT_EQ(got, c.want);
        int png = 0, txt = 0;
        std::string text;
        if (std::filesystem::exists(m_data / "shares"))
            for (const auto& e : std::filesystem::directory_iterator(m_data / "shares")) {
                // What was shared stays the player's own on this machine.
                EXPECT_EQ(e.status().permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read |
                                                                                   std::filesystem::perms::owner_write)
                    << e.path();
                png += e.path().extension() == ".png";
                if (e.path().extension() == ".txt") {
                    ++txt;
                    std::ifstream in(e.path());
                    text.assign(std::istreambuf_iterator<char>(in), {});
                }
            }
        EXPECT_EQ(png, c.kept ? 1 : 0);
        EXPECT_EQ(txt, c.kept ? 1 : 0);
        if (c.kept) {
            // The folder also needs the execute bit, without which its owner couldn't enter it.
            EXPECT_EQ(std::filesystem::status(m_data / "shares").permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_all);
            EXPECT_EQ(text, "通关失败了,快来帮帮我\nhttps://img.example/run.gif\n");
        }
    }
    // Every request is recorded whatever the answer. The list is emptied in SetUp and not per
    // case, so four cases give four items.
    EXPECT_EQ(Mobile::SharedItems().size(), 4u);
}

TEST_F(MobileShareTest, AFailedWriteAnswersFailedAndAGoneOwnerHearsNothing) {
    // shares/ cannot be made: a file stands in its place.
    std::ofstream(m_data / "shares") << "x";
    LogCapture log;
    // Starts as Success so that Failed can only come from the callback. The settings still say
    // "success", so the failed write has to override them.
    Mobile::ShareResult got = Mobile::ShareResult::Success;
    Mobile::Share({"", "", std::make_shared<const Sprite>(Image2D(2, 2, Color::White()))},
                  [&](Mobile::ShareResult r) { got = r; });
    GameObject& owner = GameObject::Create("Owner");
    int owned = 0;
    Mobile::Share({"t", "u", nullptr}, [&](Mobile::ShareResult) { ++owned; }, owner.AddComponent<Canvas>());
    Object::Destroy(owner);
    // About 0.67 s, enough for both 0.5 s answers to fall due.
    Engine::RunFrames(40);
    EXPECT_EQ(got, Mobile::ShareResult::Failed);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Share"));
    EXPECT_FALSE(log.HasContaining(LogLevel::Log, "answered success"));
    EXPECT_EQ(owned, 0);
}

}  // namespace
