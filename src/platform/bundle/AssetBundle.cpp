#include "platform/bundle/AssetBundle.h"

#include <zip.h>

#include <fstream>
#include <system_error>
#include <unordered_map>

#include "platform/base/Log.h"

namespace {

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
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
    std::string bytes;  // the whole archive, when it was read into memory
    zip_t* archive = nullptr;
    std::vector<Entry> entries;
    // Lower-cased entry names, and the same without extension, to entry positions;
    // the first entry of a name wins.
    std::unordered_map<std::string, size_t> byName;
    std::unordered_map<std::string, size_t> byStem;

    ~Impl() { Close(); }
    void Close() {
        if (archive) zip_discard(archive);  // read-only: nothing to write back
        archive = nullptr;
        entries.clear();
        byName.clear();
        byStem.clear();
        bytes = std::string();
    }
};

namespace {

// Bundles up to this size are read whole and opened from memory: one read instead
// of a seek, a read and a stat for every entry. Larger ones are read from disk.
constexpr std::uintmax_t kMaxInMemoryBytes = 64u * 1024 * 1024;

// No ZIP_CHECKCONS: it reads every local header again at open (and converts its
// time stamp through the time zone, a stat of /etc/localtime each), which cost
// more than all the level parsing. Damage is still caught: every entry is read to
// its end, where its CRC is checked.
constexpr int kOpenFlags = ZIP_RDONLY;

std::string ZipErrorText(int code) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    std::string text = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return text;
}

}  // namespace

AssetBundle::AssetBundle(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
AssetBundle::~AssetBundle() = default;

Result<std::unique_ptr<AssetBundle>> AssetBundle::Open(const std::filesystem::path& path) {
    using R = Result<std::unique_ptr<AssetBundle>>;
    auto fail = [&path](const std::string& why) { return R::Fail("Bundle " + path.string() + " cannot be opened: " + why); };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return fail(std::filesystem::exists(path, ec) ? "not a file" : "no such file");
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail(ec.message());
    // libzip takes an empty file for an empty archive; a zero-byte bundle is a broken build.
    if (size == 0) return fail("the file is empty");

    auto impl = std::make_unique<Impl>();
    impl->path = path.string();
    zip_t* archive = nullptr;
    if (size <= kMaxInMemoryBytes) {
        std::ifstream in(path, std::ios::binary);
        impl->bytes.resize(static_cast<size_t>(size));
        in.read(impl->bytes.data(), static_cast<std::streamsize>(size));
        if (!in || in.gcount() != static_cast<std::streamsize>(size)) return fail("the file cannot be read whole");
        zip_error_t ze;
        zip_error_init(&ze);
        zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &ze);
        if (source) {
            archive = zip_open_from_source(source, kOpenFlags, &ze);
            if (!archive) zip_source_free(source);
        }
        if (!archive) {
            std::string why = zip_error_strerror(&ze);
            zip_error_fini(&ze);
            return fail(why);
        }
        zip_error_fini(&ze);
    } else {
        int err = 0;
        archive = zip_open(path.c_str(), kOpenFlags, &err);
        if (!archive) return fail(ZipErrorText(err));
    }

    impl->archive = archive;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name || !*name) continue;
        std::string_view n(name);
        if (n.back() == '/') continue;  // folder entry, not an asset
        const size_t position = impl->entries.size();
        impl->entries.push_back({static_cast<zip_uint64_t>(i), std::string(n)});
        impl->byName.emplace(LowerAscii(n), position);
        impl->byStem.emplace(LowerAscii(WithoutExtension(n)), position);
    }
    return std::unique_ptr<AssetBundle>(new AssetBundle(std::move(impl)));
}

std::unique_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path) {
    auto bundle = Open(path);
    if (!bundle) {
        Log::Error("{}", bundle.error());
        return nullptr;
    }
    return std::move(*bundle);
}

size_t AssetBundle::AssetCount() const { return m_impl->entries.size(); }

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
    const std::string key = LowerAscii(name);
    const Impl::Entry* found = nullptr;
    if (auto exact = m_impl->byName.find(key); exact != m_impl->byName.end()) {
        found = &m_impl->entries[exact->second];
    } else if (auto stem = m_impl->byStem.find(key); stem != m_impl->byStem.end()) {
        found = &m_impl->entries[stem->second];
    } else {
        return std::nullopt;
    }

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
