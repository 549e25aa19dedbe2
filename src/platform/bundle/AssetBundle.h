#pragma once
// Content bundles: zip archives of text assets (the shipped level files).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"

struct TextAsset {
    std::string name;   // the entry's name without folder and extension, as engines name assets
    std::string bytes;  // owned: stays valid after the bundle is unloaded
    const std::string& text() const { return bytes; }
};

class AssetBundle {
public:
    // Entries above this size are refused rather than read into memory.
    static constexpr size_t kMaxAssetBytes = 16u * 1024 * 1024;

    // Fails, naming the file, when it is missing, unreadable or not a zip archive.
    static Result<std::unique_ptr<AssetBundle>> Open(const std::filesystem::path& path);
    // The same, the failure logged as an error and null returned.
    static std::unique_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path);
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // The entry names of the regular files, in the archive's order (empty once unloaded).
    std::vector<std::string> GetAllAssetNames() const;
    size_t AssetCount() const;
    // By exact entry name or by entry name without extension, ignoring ASCII case.
    std::optional<TextAsset> LoadTextAsset(const std::string& name) const;
    // Closes the archive; assets already loaded keep their bytes.
    void Unload();
    bool IsLoaded() const;

private:
    struct Impl;
    explicit AssetBundle(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
