/*
 * Checks input scripts, short texts that play mouse, keys and typing into the engine. Parse and
 * Load give either a script or an error; BeforeFrame then feeds the commands due into Input once a
 * frame, after Input::BeginFrame, and TakeShots hands over the screenshot names that have come up.
 * Input is shared by the whole process, so the tests that play a script reset it before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/app/InputScript.h"
#include "platform/engine/Engine.h"

namespace {

TEST(InputScriptTest, BadLinesAreRefusedNamingTheLineAndWhatItTakes) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"sleep\n", "line 1"},
        {"# a note\n\nsleep -1\n", "line 3"},
        {"click 0.5\n", "two fractions"},
        {"click 1.5 0.5\n", "from 0 to 1"},
        {"down a b\n", "from 0 to 1"},
        {"key Tab\n", "one key"},
        {"shot\n", "one file name"},
        {"tap 0.5 0.5\n", "unknown command \"tap\""},
        {"up now\n", "takes nothing"},
        {"type   \n", "the text to type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Result<InputScript> r = InputScript::Parse(c.text);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find(c.says), std::string::npos) << r.error();
    }
    Result<InputScript> missing = InputScript::Load("/nonexistent/play.txt");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("/nonexistent/play.txt"), std::string::npos);

    // A file far bigger than any script is refused before it is read whole.
    const std::filesystem::path big = std::filesystem::temp_directory_path() / "parrox-big-script.txt";
    {
        std::ofstream out(big, std::ios::binary | std::ios::trunc);
        // 1023 characters and the line end make 1 KiB, and 17 * 1024 such lines make 17 MiB, just
        // over the limit of 16. Every line is a comment, so only the size can be refused.
        const std::string line(1023, '#');
        for (int i = 0; i < 17 * 1024; ++i) out << line << '\n';
    }
    Result<InputScript> huge = InputScript::Load(big);
    // Removed before the checks, since a failed ASSERT leaves the function and would leave the
    // file behind.
    std::filesystem::remove(big);
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().find(big.string()), std::string::npos) << huge.error();
    EXPECT_NE(huge.error().find("16 MiB"), std::string::npos) << huge.error();
}

TEST(InputScriptTest, TapsAndKeysLastOneFrameAndSleepsCountTheRunsClock) {
    Engine::Reset();
    Input::Reset();
    Result<InputScript> r = InputScript::Parse(
        "click 0.25 0.75\r\n"  // windows line ends are fine
        "shot first\n"
        "sleep 0.5\n"
        "key space\n"
        "down 0.5 0 \n"
        "shot second.png\n");
    ASSERT_TRUE(r) << r.error();
    InputScript& s = *r;
    double now = 0;
    // One frame in the order the script relies on: BeginFrame ends what lasted for the previous
    // frame only, then the script adds its input for the time reached so far.
    auto frame = [&] {
        Input::BeginFrame();
        s.BeforeFrame(now);
        now += 1 / 60.0;
    };
    frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // On a canvas of 720 by 1280: 0.25 * 720 = 180 across, and (1 - 0.75) * 1280 = 320 up.
    EXPECT_EQ(Input::mousePosition(), Vector2(180, 320));  // from the top left, the canvas counts up
    // A click has its frame to itself; the shot after it comes in the next one, together with the
    // release.
    EXPECT_TRUE(s.TakeShots().empty());
    frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(s.TakeShots(), std::vector<std::string>{"first.png"});
    int waited = 0;
    // The limit of 100 keeps a sleep that does not end from hanging the test.
    for (; waited < 100 && !Input::GetKeyDown(KeyCode::Space); ++waited) frame();
    EXPECT_NEAR(waited, 30, 1);  // half a second of 1/60 s frames
    EXPECT_FALSE(s.finished());
    // Key release, mouse press and second shot fall into one frame, because "down" does not use up
    // a frame as "click" does.
    frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetMouseButton(0));  // held until an "up"
    EXPECT_EQ(Input::mousePosition(), Vector2(360, 1280));
    EXPECT_EQ(s.TakeShots(), std::vector<std::string>{"second.png"});
    EXPECT_TRUE(s.finished());
    Input::Reset();
}

// The space inside the first text shows that the line is not split into words. The third frame has
// no command left and types nothing.
TEST(InputScriptTest, TypedTextIsTheRestOfTheLineOneFrameALine) {
    Engine::Reset();
    Input::Reset();
    Result<InputScript> r = InputScript::Parse("type 张三 li\ntype 110101\n");
    ASSERT_TRUE(r) << r.error();
    InputScript& s = *r;
    std::vector<std::string> typed;
    for (int i = 0; i < 3; ++i) {
        Input::BeginFrame();
        s.BeforeFrame(i / 60.0);
        typed.push_back(Input::inputString());
    }
    EXPECT_EQ(typed, (std::vector<std::string>{"张三 li", "110101", ""}));
    EXPECT_TRUE(s.finished());
    Input::Reset();
}

}  // namespace
