// parrox: the knight's tower climb. Window by default; --headless for the same frames
// on a virtual clock.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>

#include "content/Sounds.h"
#include "core/SettingKeys.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "scenes/BuildScenes.h"

namespace {

// A bad value is named with what the flag takes, in one short line.
std::string Shown(const std::string& s) { return s.size() > 24 ? s.substr(0, 24) + "..." : s; }

template <typename T>
CLI::Validator WholeNumber(const std::string& what) {
    return CLI::Validator(
        [what](std::string& s) -> std::string {
            T v{};
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (ec != std::errc() || end != s.data() + s.size() || v < 0)
                return "takes " + what + ", not \"" + Shown(s) + "\"";
            return {};
        },
        "INT>=0");
}

CLI::Validator Seconds() {
    return CLI::Validator(
        [](std::string& s) -> std::string {
            double v = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v < 0)
                return "takes a number of seconds, 0 or more (e.g. 2.5), not \"" + Shown(s) + "\"";
            return {};
        },
        "SECONDS>=0");
}

// Exit codes: 0 a clean end, 1 the game cannot run here (no display, data folder or settings
// unusable, folder in use, a screenshot not saved), 2 a usage error (flags, input script).
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    App::CatchQuitSignals();  // first: Ctrl+C during start-up still ends the run cleanly
    CLI::App cli{"Parrox: climb the castle tower, raise the shield against the enemy's shots."};
    AppOptions options;
    std::string dataDir;
    uint32_t seed = 0;
    cli.add_flag("--headless", options.headless, "Run without window or audio, on a virtual clock of 1/60 s a frame");
    cli.add_option("--frames", options.frames, "Stop after N frames")
        ->check(WholeNumber<int>("a whole number of frames, 0 or more"));
    cli.add_option("--seconds", options.seconds, "Stop after S seconds (game clock when headless)")->check(Seconds());
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of every random draw, for repeatable runs")
                        ->check(WholeNumber<uint32_t>("a whole number from 0 to 4294967295"));
    cli.add_option("--data-dir", dataDir, "Folder of the saved progress and settings (default: $XDG_DATA_HOME/parrox)");
    cli.add_option("--screenshot", options.screenshot, "Save the last drawn frame as PNG at exit");
    cli.add_option("--script", options.script,
                   "Play an input script (taps, holds, keys, screenshots; see docs/screens.txt); "
                   "without --frames or --seconds the run ends with it");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is a "parse error" that succeeds; every other one is the caller's mistake.
        return cli.exit(e) == 0 ? 0 : kExitUsage;
    }
    if (*seedOpt) options.seed = seed;

    if (!dataDir.empty()) Paths::SetDataDir(std::filesystem::absolute(dataDir));
    if (Status st = CreatePrivateFolders(Paths::DataDir()); !st) {
        Log::Error("Cannot use the data folder {}: {}", Paths::DataDir().string(), st.error());
        return 1;
    }
    // Two copies on one folder would each keep their own coins and stage in memory, and the
    // last to save would win.
    if (Status st = HoldFolderLock(Paths::DataDir()); !st) {
        Log::Error("{}", st.error());
        return 1;
    }
    Settings::SetKnownKeys(KnownSettingKeys());
    if (Status st = Settings::LoadDefault(); !st) {
        Log::Error("Not starting: fix or remove the settings file named above");
        return 1;
    }
    // Without the store nothing would be read or saved: better to stop and say so.
    if (Status st = Prefs::Open(Paths::DataDir()); !st) {
        Log::Error("Cannot keep the saved progress in the data folder {}: {}", Paths::DataDir().string(), st.error());
        Log::Error("Choose a writable folder with --data-dir");
        return 1;
    }

    // Headless runs are silent; a window without a sound device falls back to silence too.
    Audio::Init(options.headless);
    content::RegisterSounds();

    scenes::RegisterBuildScenes();
    SceneManager::LoadScene(0);  // the game starts in the splash
    Physics::Install();  // the world steps in the engine's fixed steps
    int code = App::Run(options);  // runs the quit callbacks before it returns
    // Tweens go while their targets live; then every component hears OnDisable and OnDestroy.
    Tweens::KillAll();
    Engine::Shutdown();
    Audio::Shutdown();
    Prefs::Close();
    return code;
}
