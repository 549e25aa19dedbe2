// parrox: the knight's tower climb. Window by default; --headless for the same frames
// on a virtual clock.
#include <CLI/CLI.hpp>

#include <filesystem>

#include "platform/app/App.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/store/Prefs.h"
#include "scenes/BuildScenes.h"

int main(int argc, char** argv) {
    CLI::App cli{"Parrox: climb the castle tower, raise the shield against the enemy's shots."};
    AppOptions options;
    std::string dataDir;
    uint32_t seed = 0;
    cli.add_flag("--headless", options.headless, "Run without window or audio, on a virtual clock of 1/60 s a frame");
    cli.add_option("--frames", options.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--seconds", options.seconds, "Stop after S seconds (game clock when headless)")
        ->check(CLI::NonNegativeNumber);
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of every random draw, for repeatable runs");
    cli.add_option("--data-dir", dataDir, "Folder of the saved progress and settings (default: $XDG_DATA_HOME/parrox)");
    cli.add_option("--screenshot", options.screenshot, "Save the last drawn frame as PNG at exit");
    CLI11_PARSE(cli, argc, argv);
    if (*seedOpt) options.seed = seed;

    if (!dataDir.empty()) Paths::SetDataDir(std::filesystem::absolute(dataDir));
    std::error_code ec;
    std::filesystem::create_directories(Paths::DataDir(), ec);
    if (ec) {
        Log::Error("Cannot create the data folder {}: {}", Paths::DataDir().string(), ec.message());
        return 1;
    }
    Settings::LoadDefault();
    // A store that cannot be opened is logged by the store; the game then runs on defaults.
    Prefs::Open(Paths::DataDir());

    scenes::RegisterBuildScenes();
    SceneManager::LoadScene(0);  // the game starts in the splash
    int code = App::Run(options);
    Engine::Reset();
    Prefs::Close();
    return code;
}
