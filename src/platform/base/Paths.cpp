/*
 * Finds the data and assets folders on first request and keeps the answer until a setter replaces
 * it. Later changes to the environment or working folder therefore have no effect. Nothing is
 * created here.
 */
#include "platform/base/Paths.h"

#include <cstdlib>
#include <optional>

namespace fs = std::filesystem;

namespace {
std::optional<fs::path> g_dataDir;
std::optional<fs::path> g_assetsDir;

fs::path DefaultDataDir() {
    // A variable that is set but empty counts as unset, or the path would become relative.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "parrox";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/parrox";
    return fs::current_path() / "parrox-data";
}

fs::path DefaultAssetsDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The folder beside the executable wins, so the game can start from any working folder.
        fs::path beside = exe.parent_path() / "assets";
        if (fs::exists(beside, ec)) return beside;
    }
    return fs::current_path() / "assets";
}
}  // namespace

namespace Paths {

const fs::path& DataDir() {
    if (!g_dataDir) g_dataDir = DefaultDataDir();
    return *g_dataDir;
}
void SetDataDir(fs::path dir) { g_dataDir = std::move(dir); }

const fs::path& StreamingAssetsDir() {
    if (!g_assetsDir) g_assetsDir = DefaultAssetsDir();
    return *g_assetsDir;
}
void SetStreamingAssetsDir(fs::path dir) { g_assetsDir = std::move(dir); }

}  // namespace Paths
