#include "platform/bundle/AssetBundle.h"

#include <zip.h>

#include <system_error>

#include "platform/base/Log.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// "levels/Stage_tuto_0001.txt" -> "levels/Stage_tuto_0001"; a dot in a folder name is no extension.
std::string_view WithoutExtension(std::string_view entry) {
    size_t slash = entry.rfind('/');
    size_t dot = entry.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return entry;
    return entry.substr(0, dot);
}

std::string AssetName(std::string_view entry) {
    std::string_view stem = WithoutExtension(entry);
    size_t slash = stem.rfind('/');
    return std::string(slash == std::string_view::npos ? stem : stem.substr(slash + 1));
}

}  // namespace

struct AssetBundle::Impl {
    struct Entry {
        zip_uint64_t index;
        std::string name;
    };
    std::string path;
    zip_t* archive = nullptr;
    std::vector<Entry> entries;

    ~Impl() { Close(); }
    void Close() {
        if (archive) zip_discard(archive);  // read-only: nothing to write back
        archive = nullptr;
        entries.clear();
    }
};

AssetBundle::AssetBundle(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
AssetBundle::~AssetBundle() = default;

std::unique_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::Warning("Bundle {} cannot be opened: {}", path.string(),
                     std::filesystem::exists(path, ec) ? "not a file" : "no such file");
        return nullptr;
    }
    // libzip takes an empty file for an empty archive; a zero-byte bundle is a broken build.
    if (std::filesystem::file_size(path, ec) == 0 || ec) {
        Log::Warning("Bundle {} cannot be opened: the file is empty", path.string());
        return nullptr;
    }

    int err = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        Log::Warning("Bundle {} cannot be opened: {}", path.string(), zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return nullptr;
    }

    auto impl = std::make_unique<Impl>();
    impl->path = path.string();
    impl->archive = archive;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name || !*name) continue;
        std::string_view n(name);
        if (n.back() == '/') continue;  // folder entry, not an asset
        impl->entries.push_back({static_cast<zip_uint64_t>(i), std::string(n)});
    }
    return std::unique_ptr<AssetBundle>(new AssetBundle(std::move(impl)));
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(m_impl->entries.size());
    for (const auto& e : m_impl->entries) names.push_back(e.name);
    return names;
}

std::optional<TextAsset> AssetBundle::LoadTextAsset(const std::string& name) const {
    if (!m_impl->archive) {
        Log::Warning("Bundle {}: asset {} asked after unload", m_impl->path, name);
        return std::nullopt;
    }
    // An exact entry name wins over another entry that only matches without its extension.
    const Impl::Entry* found = nullptr;
    for (const auto& e : m_impl->entries)
        if (EqualsIgnoreCase(e.name, name)) {
            found = &e;
            break;
        }
    if (!found)
        for (const auto& e : m_impl->entries)
            if (EqualsIgnoreCase(WithoutExtension(e.name), name)) {
                found = &e;
                break;
            }
    if (!found) return std::nullopt;

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_impl->archive, found->index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        Log::Warning("Bundle {}: entry {} cannot be read: {}", m_impl->path, found->name,
                     zip_strerror(m_impl->archive));
        return std::nullopt;
    }
    if (st.size > kMaxAssetBytes) {
        Log::Warning("Bundle {}: entry {} is {} bytes, above the limit of {}; skipped", m_impl->path,
                     found->name, st.size, kMaxAssetBytes);
        return std::nullopt;
    }

    zip_file_t* file = zip_fopen_index(m_impl->archive, found->index, 0);
    if (!file) {
        Log::Warning("Bundle {}: entry {} cannot be opened: {}", m_impl->path, found->name,
                     zip_strerror(m_impl->archive));
        return std::nullopt;
    }
    TextAsset asset;
    asset.name = AssetName(found->name);
    asset.bytes.resize(static_cast<size_t>(st.size));
    size_t got = 0;
    std::string damage;
    // Read on to the end: libzip checks the CRC only when the entry is exhausted.
    for (;;) {
        char extra;
        bool full = got == asset.bytes.size();
        zip_int64_t n = zip_fread(file, full ? &extra : asset.bytes.data() + got,
                                  full ? 1 : asset.bytes.size() - got);
        if (n < 0) {
            damage = zip_file_strerror(file);
            break;
        }
        if (n == 0) break;
        if (full) {
            damage = "longer than its header says";
            break;
        }
        got += static_cast<size_t>(n);
    }
    zip_fclose(file);
    if (damage.empty() && got != asset.bytes.size()) damage = "shorter than its header says";
    if (!damage.empty()) {
        Log::Warning("Bundle {}: entry {} is damaged: {}", m_impl->path, found->name, damage);
        return std::nullopt;
    }
    return asset;
}

void AssetBundle::Unload() { m_impl->Close(); }

bool AssetBundle::IsLoaded() const { return m_impl->archive != nullptr; }
