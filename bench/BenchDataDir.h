#pragma once
// A throwaway data folder for a benchmark program: never the player's own. Made on first
// use, with the streaming assets of the build; removed by RemoveBenchDataDir at exit.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/Log.h"
#include "platform/base/Paths.h"

inline std::filesystem::path& BenchDataDir() {
    static std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "parrox-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        Paths::SetDataDir(tmpl);
        Paths::SetStreamingAssetsDir(PARROX_BINARY_DIR "/assets");
        // Console printing is a development aid; the lines still reach the listeners.
        Log::SetConsoleLevel(LogLevel::Warning);
        return std::filesystem::path(tmpl);
    }();
    return dir;
}

inline void RemoveBenchDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(BenchDataDir(), ec);
}
