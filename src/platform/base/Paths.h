#pragma once
// Where the game keeps its files: the data folder (store, editor levels, logs)
// and the streaming-assets folder (the built assets/ beside the program).
#include <filesystem>

namespace Paths {

// $XDG_DATA_HOME/parrox, else ~/.local/share/parrox, unless set (--data-dir).
const std::filesystem::path& DataDir();
void SetDataDir(std::filesystem::path dir);

// The assets/ folder beside the executable, unless set.
const std::filesystem::path& StreamingAssetsDir();
void SetStreamingAssetsDir(std::filesystem::path dir);

}  // namespace Paths
