// The game as it starts: the build's scenes on the virtual clock, over a real data folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "BuiltGameFixture.h"
#include "core/DataManager.h"
#include "core/GameMgr.h"
#include "platform/app/App.h"
#include "platform/locale/Localization.h"
#include "platform/render/SceneDraw.h"
#include "platform/ui/UI.h"
#include "scenes/BuildScenes.h"
#include "stage/AssetBundleManager.h"
#include "stage/LevelDataMgr.h"

namespace {

class StartupTest : public BuiltGameFixture {
protected:
    // From the splash into the master scene, as a launch does.
    static void Boot() {
        SceneManager::LoadScene(0);
        ASSERT_TRUE(Engine::RunUntil([] { return SceneManager::GetActiveScene()->name() == "Master"; }, 600));
        Engine::RunFrames(2);
    }

    // The process ends: the world goes, the store is closed.
    void Shutdown() {
        Engine::SendApplicationQuit();
        Engine::Reset();
        ResetAll();
        Prefs::Close();
    }
};

TEST_F(StartupTest, FreshDataFolderStartsAtStageOneWithNoCoinsAndSwitchesOn) {
    Boot();
    GameMgr* game = GameMgr::getInstance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->gameObject().scene()->name(), "Master");  // the master scene's own
    EXPECT_EQ(game->_CurrentStage(), 1);
    EXPECT_EQ(game->_CurrentCoin(), 0);
    EXPECT_TRUE(game->_SoundOn());
    EXPECT_TRUE(game->_VibrateOn());
    EXPECT_EQ(Localization::CurrentLanguage(), "Simplified Chinese");
    EXPECT_EQ(Application::targetFrameRate(), 60);

    // The shipped bundles were read at start-up and stage 1 drew its tutorial level.
    LevelDataMgr* levels = LevelDataMgr::getInstance();
    EXPECT_GE(levels->m_tuto_levelData.size(), 17u);
    EXPECT_GE(levels->m_normal_levelData.size(), 100u);
    ASSERT_EQ(levels->m_cur_levelData.size(), 1u);
    EXPECT_EQ(levels->m_cur_levelData[0], levels->m_tuto_levelData[0]);
    EXPECT_TRUE(DataManager::getInstance()->IsPulled());
}

TEST_F(StartupTest, ProgressSurvivesARestartOnTheSameDataFolder) {
    Boot();
    GameMgr::getInstance()->SetStage(7);
    GameMgr::getInstance()->AddCoin(120);
    Shutdown();

    ASSERT_TRUE(Prefs::Open(m_dataDir).ok());
    Boot();
    GameMgr* game = GameMgr::getInstance();
    EXPECT_EQ(game->_CurrentStage(), 7);
    EXPECT_EQ(game->_CurrentCoin(), 120);
    // Stage 7 is a normal stage of two levels from the pool.
    EXPECT_EQ(LevelDataMgr::getInstance()->m_cur_levelData.size(), 2u);
    EXPECT_EQ(LevelDataMgr::getInstance()->_CurrentStageCategory(), STAGE_CATEGORY::NORMAL);
}

TEST_F(StartupTest, TheMasterSceneLeavesPressesToTheGameAndDrawsItsBackdropOnceUnblended) {
    Boot();
    ASSERT_TRUE(Engine::RunUntil([] { return GameObject::Find("SplashScene") == nullptr; }, 120));
    // The panels are the screens' own (the lobby's start control takes presses by design):
    // the backdrop alone is looked at here.
    GameObject* panels = GameObject::Find("Root/UI/UIFX");
    ASSERT_NE(panels, nullptr);
    panels->SetActive(false);
    // The backdrop is scenery: no point of the screen counts as over the UI.
    for (Vector2 p : {Vector2(0, 0), Vector2(360, 640), Vector2(719, 1279), Vector2(20, 1200)})
        EXPECT_FALSE(UI::IsOverGraphic(p)) << p.x << ", " << p.y;

    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    for (int i = 0; i < 3; ++i) App::DrawFrame(*ctx);  // the first frames make the kept copies
    ctx->ResetStats();
    App::DrawFrame(*ctx);
    const RenderContext::DrawStats& st = ctx->stats();
    EXPECT_EQ(st.clears, 0);     // the opaque backdrop covers the screen
    // Besides the backdrop only the level's upright scenery pictures, copied as rectangles
    // and blended for their soft edges.
    const int world = SceneDraw::LastStats().blits;
    EXPECT_EQ(st.draws, 1 + world);
    EXPECT_EQ(st.blended, world);  // the backdrop is opaque: copied, not blended
    EXPECT_EQ(st.resampled, 0);  // kept at the screen's size, not stretched every frame
}

// The built program, run as a player would start it.
struct ProgramRun {
    bool exited = false;  // ended by itself (not killed)
    int exitCode = -1;
    std::string output;   // stdout and stderr
};

extern "C" char** environ;

// A window run opens the sound device: ALSA's plugins, loaded and unloaded by SDL, keep their
// configuration for the life of the process, which a sanitizer build reports as leaks in
// modules it can no longer name. The game's own memory is checked by the unit tests.
const std::pair<const std::string, std::optional<std::string>> kNoLeakCheckOfTheSoundLibraries{"ASAN_OPTIONS",
                                                                                                "detect_leaks=0"};

// Runs parrox with args; env entries set (a value) or remove (nullopt) variables. When
// readyText shows in the output, sends signalOnReady. A pendingSignal is raised before the
// program starts and waits, blocked, for its first moment. Killed after 30 s.
ProgramRun RunParrox(const std::vector<std::string>& args,
                     const std::map<std::string, std::optional<std::string>>& env = {}, int signalOnReady = 0,
                     const std::string& readyText = {}, int pendingSignal = 0) {
    ProgramRun run;
    std::string exe = PARROX_BINARY_DIR "/parrox";
    std::vector<std::string> argStore{exe};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e, key = kv.substr(0, kv.find('='));
        if (!env.count(key)) envStore.push_back(kv);
    }
    for (auto& [k, v] : env)
        if (v) envStore.push_back(k + "=" + *v);
    std::vector<char*> argv, envp;
    for (auto& a : argStore) argv.push_back(a.data());
    for (auto& e : envStore) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return run;
    pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        if (pendingSignal) {
            // Blocked signals stay pending across exec: delivered as soon as the program lets them in.
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, pendingSignal);
            sigprocmask(SIG_BLOCK, &set, nullptr);
            kill(getpid(), pendingSignal);
        }
        execve(exe.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool signalled = false;
    char buf[4096];
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            run.output += "\n[killed: no end within 30 s]";
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0) continue;
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        run.output.append(buf, static_cast<size_t>(n));
        if (signalOnReady && !signalled && run.output.find(readyText) != std::string::npos) {
            kill(pid, signalOnReady);
            signalled = true;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = MakeTempDir("parrox-program");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(m_dir / "locked", std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path m_dir;
};

TEST_F(ProgramTest, ABadFlagValueGetsAShortMessageNamingTheFlag) {
    struct Case {
        std::vector<std::string> args;
        std::string flag, accepts;
    };
    const Case cases[] = {
        {{"--frames", "abc", "--seconds", "1"}, "--frames", "whole number"},
        {{"--frames", "-1", "--seconds", "1"}, "--frames", "whole number"},
        {{"--frames", "2.5", "--seconds", "1"}, "--frames", "whole number"},
        {{"--seconds", "-1", "--frames", "1"}, "--seconds", "seconds"},
        {{"--seconds", "abc", "--frames", "1"}, "--seconds", "seconds"},
        {{"--seconds", "nan", "--frames", "1"}, "--seconds", "seconds"},
        {{"--seed", "x", "--frames", "1"}, "--seed", "whole number"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless", "--data-dir", m_dir.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramRun r = RunParrox(args);
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + ": " + r.output);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 2);  // a usage error, as every other
        EXPECT_NE(r.output.find(c.flag), std::string::npos);
        EXPECT_NE(r.output.find(c.accepts), std::string::npos);
        EXPECT_LT(r.output.size(), 200u);  // a line, not a range with hundreds of digits
    }
}

TEST_F(ProgramTest, EveryUsageErrorExitsTwoAndHelpExitsZero) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {{"--bogus"}, 2, "--bogus"},
        {{"--frames"}, 2, "--frames"},
        {{"--frames", "1", "extra"}, 2, "extra"},
        {{"--frames", "1", "--frames", "2"}, 2, "--frames"},
        {{"--help"}, 0, "--data-dir"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless", "--data-dir", m_dir.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramRun r = RunParrox(args);
        SCOPED_TRACE(c.args[0] + ": " + r.output);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_NE(r.output.find(c.says), std::string::npos);
    }
}

TEST_F(ProgramTest, AnInputScriptPlaysHeadlessSavesItsShotsAndEndsTheRun) {
    const auto shot = m_dir / "lobby.png";
    std::ofstream(m_dir / "play.txt") << "# to the lobby, then a picture\nsleep 4\nshot " << (m_dir / "lobby").string() << "\n";
    ProgramRun r = RunParrox({"--headless", "--data-dir", m_dir.string(), "--script", (m_dir / "play.txt").string()});
    SCOPED_TRACE(r.output);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("input script ended"), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 20000u);  // a drawn screen, not a black one

    std::ofstream(m_dir / "bad.txt") << "sleep 1\nclick middle\n";
    ProgramRun bad = RunParrox({"--headless", "--data-dir", m_dir.string(), "--script", (m_dir / "bad.txt").string()});
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
    EXPECT_NE(bad.output.find("line 2"), std::string::npos) << bad.output;

    // A shot that cannot be written fails the run, after it played to its end.
    std::ofstream(m_dir / "nowhere.txt") << "shot /proc/parrox-shot\n";
    ProgramRun lost = RunParrox({"--headless", "--data-dir", m_dir.string(), "--script", (m_dir / "nowhere.txt").string()});
    EXPECT_EQ(lost.exitCode, 1) << lost.output;
    EXPECT_NE(lost.output.find("not saved"), std::string::npos) << lost.output;
}

TEST_F(ProgramTest, ADataFolderThatCannotHoldTheStoreStopsWithItsNameAndReason) {
    std::ofstream(m_dir / "file") << "not a folder";
    struct Case {
        const char* name;
        std::filesystem::path dir;
    };
    std::vector<Case> cases = {
        {"under a regular file", m_dir / "file" / "data"},
        {"a folder nobody can create files in", "/proc"},
    };
    if (geteuid() != 0) {  // permissions do not stop root
        std::filesystem::create_directory(m_dir / "locked");
        std::filesystem::permissions(m_dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        cases.push_back({"a read-only folder", m_dir / "locked"});
    }
    for (const Case& c : cases) {
        ProgramRun r = RunParrox({"--headless", "--seconds", "1", "--data-dir", c.dir.string()});
        SCOPED_TRACE(std::string(c.name) + ": " + r.output);
        EXPECT_TRUE(r.exited);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.output.find(c.dir.string()), std::string::npos);
        EXPECT_NE(r.output.find("data folder"), std::string::npos);
    }
}

TEST_F(ProgramTest, WithoutADisplayTheWindowModeStopsAndPointsToHeadless) {
    // No way to any display server; SDL would otherwise fall back to an invisible surface.
    const std::map<std::string, std::optional<std::string>> base = {
        {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt},
        {"SDL_VIDEODRIVER", std::nullopt}};
    struct Case {
        const char* name;
        std::optional<std::string> display;
    };
    const Case cases[] = {{"no DISPLAY", std::nullopt}, {"a DISPLAY that does not exist", ":93"}};
    for (const Case& c : cases) {
        auto env = base;
        env["DISPLAY"] = c.display;
        ProgramRun r = RunParrox({"--seconds", "1", "--data-dir", m_dir.string()}, env);
        SCOPED_TRACE(std::string(c.name) + ": " + r.output);
        EXPECT_TRUE(r.exited);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.output.find("No display could be opened"), std::string::npos);
        EXPECT_NE(r.output.find("--headless"), std::string::npos);
    }
}

TEST_F(ProgramTest, ASignalEndsAHeadlessRunAsCleanlyAsQuitting) {
    struct Case {
        int sig;
        const char* name;
    };
    const Case cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    for (const Case& c : cases) {
        std::filesystem::path data = m_dir / c.name;
        // No budget: it runs until told to stop; the signal comes once the master scene is up.
        ProgramRun r = RunParrox({"--headless", "--data-dir", data.string()}, {}, c.sig, "Scene loaded: Master");
        SCOPED_TRACE(std::string(c.name) + ": " + r.output);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.output.find(std::string("Quit: ") + c.name), std::string::npos);
        // The store was closed: its write-ahead log went back into the database.
        EXPECT_TRUE(std::filesystem::exists(data / "prefs.sqlite"));
        EXPECT_FALSE(std::filesystem::exists(data / "prefs.sqlite-wal"));
    }
}

TEST_F(ProgramTest, ASignalInTheFirstMomentStillEndsTheRunCleanly) {
    for (int sig : {SIGTERM, SIGINT}) {
        const std::string name = sig == SIGTERM ? "SIGTERM" : "SIGINT";
        const std::filesystem::path data = m_dir / name;
        // It comes before the program has done anything; a budget long enough that only the signal ends it.
        ProgramRun r = RunParrox({"--headless", "--seconds", "600", "--data-dir", data.string()}, {}, 0, {}, sig);
        SCOPED_TRACE(name + ": " + r.output);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.output.find("Quit: " + name + " received"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(data / "prefs.sqlite"));
        EXPECT_FALSE(std::filesystem::exists(data / "prefs.sqlite-wal"));  // the store was closed
    }
}

unsigned ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 01000;  // not there
    return st.st_mode & 07777;
}

TEST_F(ProgramTest, AFreshDataFolderAndItsFilesAreThePlayersOwn) {
    const std::filesystem::path data = m_dir / "share" / "parrox";
    ProgramRun r = RunParrox({"--headless", "--frames", "30", "--data-dir", data.string()});
    SCOPED_TRACE(r.output);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(ModeOf(m_dir / "share"), 0700u);
    EXPECT_EQ(ModeOf(data), 0700u);
    for (const auto& e : std::filesystem::directory_iterator(data))
        EXPECT_EQ(ModeOf(e.path()), 0600u) << e.path();
    for (const char* name : {"prefs.sqlite", "prefs.key", "parrox.lock"})
        EXPECT_EQ(ModeOf(data / name), 0600u) << name;
    // The shipped settings hold nothing the game does not know.
    EXPECT_EQ(r.output.find("Settings file"), std::string::npos);

    // The operator's settings.json left readable by all: said once, naming the file.
    std::ofstream(data / "settings.json") << R"({"crash_mail": {"password": "x"}})";
    ::chmod((data / "settings.json").c_str(), 0644);
    ProgramRun warned = RunParrox({"--headless", "--frames", "2", "--data-dir", data.string()});
    EXPECT_EQ(warned.exitCode, 0) << warned.output;
    const std::string line = (data / "settings.json").string() + " can be read by other users";
    const size_t at = warned.output.find(line);
    EXPECT_NE(at, std::string::npos) << warned.output;
    EXPECT_EQ(warned.output.find(line, at + 1), std::string::npos) << warned.output;
}

TEST_F(ProgramTest, ASecondCopyOnADataFolderInUseRefusesToStart) {
    const std::filesystem::path data = m_dir / "shared";
    // The first copy plays in real time (a window nobody sees) for a few seconds.
    ProgramRun first;
    std::thread playing([&] {
        first = RunParrox({"--seconds", "4", "--data-dir", data.string()},
                          {{"SDL_VIDEODRIVER", "offscreen"}, kNoLeakCheckOfTheSoundLibraries});
    });
    // Its store is open once it holds the folder.
    for (int i = 0; i < 2000 && !std::filesystem::exists(data / "prefs.key"); ++i)  // up to 20 s on a loaded machine
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ProgramRun second = RunParrox({"--headless", "--frames", "10", "--data-dir", data.string()});
    playing.join();
    SCOPED_TRACE("first: " + first.output + "\nsecond: " + second.output);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.output.find("The data folder " + data.string() + " is in use by another copy"), std::string::npos);
    EXPECT_EQ(second.output.find("Scene loaded"), std::string::npos);  // it stopped before the game began

    // Once the first has ended, the folder is free again.
    ProgramRun third = RunParrox({"--headless", "--frames", "10", "--data-dir", data.string()});
    EXPECT_EQ(third.exitCode, 0) << third.output;
}

TEST_F(ProgramTest, ASettingsFileThatCannotBeUsedStopsTheStartNamingIt) {
    struct Case {
        const char* what;
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"nested 100,000 levels", std::string(100000, '[') + std::string(100000, ']'), "nests deeper than"},
        {"bad JSON around a password", "{\"crash_mail\": {\"password\": s3cr3t-pass}}", "(line 1, column 29)"},
        {"dotted names are fine JSON", R"({"publisher.base_url": "http://x"})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path data = m_dir / "settings-case";
        std::filesystem::create_directories(data);
        std::ofstream(data / "settings.json", std::ios::trunc) << c.text;
        ::chmod((data / "settings.json").c_str(), 0600);
        ProgramRun r = RunParrox({"--headless", "--frames", "2", "--data-dir", data.string()});
        SCOPED_TRACE(r.output);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.output.find("s3cr3t"), std::string::npos);
        const std::string file = (data / "settings.json").string();
        if (c.says.empty()) {
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_NE(r.output.find(file + ": \"publisher.base_url\" is not read in dotted form"), std::string::npos);
            continue;
        }
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.output.find("Settings file " + file), std::string::npos);
        EXPECT_NE(r.output.find(c.says), std::string::npos);
        EXPECT_EQ(r.output.find("Scene loaded"), std::string::npos);
    }
}

TEST_F(ProgramTest, ProbingForASoundDeviceLeavesOnlyTheGamesOwnLine) {
    // ALSA is the probe that prints on its own; on a machine with a sound card it simply opens.
    ProgramRun r = RunParrox({"--seconds", "0.3", "--data-dir", m_dir.string()},
                             {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "alsa"}, kNoLeakCheckOfTheSoundLibraries});
    SCOPED_TRACE(r.output);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos);
    EXPECT_TRUE(r.output.find("No audio device") != std::string::npos ||
                r.output.find("Audio device open") != std::string::npos);
}

}  // namespace
