#pragma once
// A fresh folder of its own under the system's temporary folder, for one test.
#include <cstdlib>
#include <filesystem>
#include <string>

// Empty path when the folder cannot be made.
inline std::filesystem::path MakeTempDir(const std::string& prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}
