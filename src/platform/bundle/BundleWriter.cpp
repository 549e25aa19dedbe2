#include "platform/bundle/BundleWriter.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/Files.h"
#include "platform/bundle/AssetBundle.h"

namespace fs = std::filesystem;

namespace {

// 2000-01-01 00:00:00 in MS-DOS form: set directly, so the bytes do not depend on the time zone.
constexpr zip_uint16_t kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;

// What libzip would not write: it refuses to create an archive with no entries.
const std::string kEmptyArchive("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);

struct Input {
    std::string name;
    std::string bytes;
};

Result<std::vector<Input>> ReadInputs(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return Result<std::vector<Input>>::Fail("Source folder " + folder.string() + " does not exist");
    std::vector<Input> inputs;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".txt" || !it->is_regular_file(ec)) continue;
        std::ifstream in(p, std::ios::binary);
        if (!in) return Result<std::vector<Input>>::Fail("Cannot read " + p.string());
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return Result<std::vector<Input>>::Fail("Cannot read " + p.string());
        if (bytes.size() > AssetBundle::kMaxAssetBytes)
            return Result<std::vector<Input>>::Fail(p.string() + " is larger than a bundle asset may be");
        inputs.push_back({p.filename().string(), std::move(bytes)});
    }
    if (ec) return Result<std::vector<Input>>::Fail("Cannot list " + folder.string() + ": " + ec.message());
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    return inputs;
}

std::string ZipError(zip_error_t* ze) { return zip_error_strerror(ze); }

// Builds the archive in memory, so the file on disk is only ever written whole.
Result<std::string> BuildArchive(const std::vector<Input>& inputs) {
    if (inputs.empty()) return kEmptyArchive;

    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!mem) {
        std::string e = ZipError(&ze);
        zip_error_fini(&ze);
        return Result<std::string>::Fail("Cannot create archive: " + e);
    }
    zip_source_keep(mem);  // we read the result back after zip_close
    zip_t* za = zip_open_from_source(mem, ZIP_TRUNCATE, &ze);
    if (!za) {
        std::string e = ZipError(&ze);
        zip_error_fini(&ze);
        zip_source_free(mem);
        zip_source_free(mem);
        return Result<std::string>::Fail("Cannot create archive: " + e);
    }
    zip_error_fini(&ze);

    auto fail = [&](const std::string& what) {
        std::string e = what + ": " + zip_strerror(za);
        zip_discard(za);
        zip_source_free(mem);
        return Result<std::string>::Fail(e);
    };
    // Stored, not deflated: level texts are a few hundred bytes, the package around
    // the bundles compresses anyway, and inflating each text at start-up cost more
    // than parsing it.
    for (const Input& in : inputs) {
        zip_source_t* src = zip_source_buffer(za, in.bytes.data(), in.bytes.size(), 0);
        if (!src) return fail("Cannot add " + in.name);
        zip_int64_t idx = zip_file_add(za, in.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            return fail("Cannot add " + in.name);
        }
        auto i = static_cast<zip_uint64_t>(idx);
        if (zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0 ||
            zip_set_file_compression(za, i, ZIP_CM_STORE, 0) != 0)
            return fail("Cannot set the attributes of " + in.name);
    }
    if (zip_close(za) != 0) return fail("Cannot write archive");

    std::string bytes;
    bool ok = zip_source_open(mem) == 0;
    if (ok) {
        char buf[16384];
        zip_int64_t n;
        while ((n = zip_source_read(mem, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
        ok = n == 0;
        zip_source_close(mem);
    }
    zip_source_free(mem);
    if (!ok) return Result<std::string>::Fail("Cannot read back the archive");
    return bytes;
}

}  // namespace

namespace BundleWriter {

Status Pack(const fs::path& folder, const fs::path& out) {
    auto inputs = ReadInputs(folder);
    if (!inputs) return Status::Fail(inputs.error());
    auto archive = BuildArchive(*inputs);
    if (!archive) return Status::Fail(out.string() + ": " + archive.error());
    return WriteFileAtomic(out, *archive);
}

}  // namespace BundleWriter
