/*
 * Packs folders of text files into zip bundles, opens them again, and checks which assets come
 * back, under which names and with which bytes. BundleWriter::Pack makes the archives for the
 * round trips, while MakeZip goes straight to libzip for folder entries, clashing names, sizes at
 * the limit and uncompressed data. Damaged input is made by cutting or changing the bytes of a
 * finished archive. Captured log messages show whether a refusal was reported, and at which level.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/base/Log.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleWriter.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Gives each test a temporary folder for its sources and bundles, removed again afterwards.
class BundleTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = MakeTempDir("parrox-bundle");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Creates the parent folders first, so tests can name nested paths directly. Binary mode keeps
    // line ends as given.
    static void Write(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // An archive written straight through libzip, for layouts the packer never makes.
    fs::path MakeZip(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries,
                     bool store = false) {
        fs::path p = dir / file;
        int err = 0;
        // ZIP_TRUNCATE drops the contents of an existing file of that name, so the archive holds
        // just the entries passed in.
        zip_t* za = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        EXPECT_NE(za, nullptr);
        for (const auto& [name, bytes] : entries) {
            // A trailing slash marks a folder entry. It is stripped because libzip adds its own,
            // and the paired bytes are ignored. Names must not be empty, since back() needs a
            // character.
            if (name.back() == '/') {
                zip_dir_add(za, name.substr(0, name.size() - 1).c_str(), 0);
                continue;
            }
            // The final 0 leaves the buffer with the caller. libzip reads it when the archive is
            // closed, so the entries must stay alive until then, as the reference parameter does.
            zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
            zip_int64_t idx = zip_file_add(za, name.c_str(), src, 0);
            EXPECT_GE(idx, 0);
            // Storing without compression leaves the entry's bytes readable in the file, which the
            // damage test relies on.
            if (store) zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
        }
        // The archive is written to disk at this point, so the path is of use only after the
        // close.
        EXPECT_EQ(zip_close(za), 0);
        return p;
    }
};

TEST_F(BundleTest, PacksTextFilesSortedAndReadsThemBack) {
    fs::path src = dir / "levels";
    // Written with 0002 before 0001, while the listing below must come out sorted by name.
    Write(src / "Stage_tuto_0002.txt", "{\"iTowerHeight\":2}");
    Write(src / "Stage_tuto_0001.txt", "第一关\r\n");
    Write(src / "readme.md", "not a level");
    Write(src / "nested" / "Stage_tuto_0003.txt", "not packed: the packer does not recurse");
    fs::path out = dir / "out" / "Android" / "stage_tuto";

    Status s = BundleWriter::Pack(src, out);
    ASSERT_TRUE(s) << s.error();
    // No temporary file may be left beside the finished bundle.
    EXPECT_FALSE(fs::exists(out.string() + ".tmp"));

    auto bundle = AssetBundle::LoadFromFile(out);
    ASSERT_NE(bundle, nullptr);
    EXPECT_THAT(bundle->GetAllAssetNames(), ElementsAre("Stage_tuto_0001.txt", "Stage_tuto_0002.txt"));

    // The asset is found without its extension, and its own name also comes back without it.
    auto first = bundle->LoadTextAsset("Stage_tuto_0001");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->name, "Stage_tuto_0001");
    EXPECT_EQ(first->text(), "第一关\r\n");  // bytes kept as written

    // Lookup ignores case and takes the name with or without the extension.
    for (const char* name : {"Stage_tuto_0002.txt", "stage_tuto_0002", "STAGE_TUTO_0002.TXT"}) {
        auto a = bundle->LoadTextAsset(name);
        ASSERT_TRUE(a.has_value()) << name;
        EXPECT_EQ(a->text(), "{\"iTowerHeight\":2}") << name;
    }
    // Near misses: a file in a subfolder, a mere prefix of a name, a doubled extension, a file
    // that is not .txt, and the empty name.
    for (const char* name : {"Stage_tuto_0003", "Stage_tuto_000", "Stage_tuto_0001.txt.txt", "readme", ""})
        EXPECT_FALSE(bundle->LoadTextAsset(name).has_value()) << name;

    // After unloading, the object can still be asked; it answers with an empty list and no asset.
    bundle->Unload();
    EXPECT_FALSE(bundle->IsLoaded());
    EXPECT_TRUE(bundle->GetAllAssetNames().empty());
    EXPECT_FALSE(bundle->LoadTextAsset("Stage_tuto_0001").has_value());
    EXPECT_EQ(first->text(), "第一关\r\n");  // owns its bytes
}

TEST_F(BundleTest, RepackingGivesTheSameBytes) {
    fs::path src = dir / "levels";
    Write(src / "b.txt", std::string(5000, 'b'));
    Write(src / "a.txt", "aaa");
    ASSERT_TRUE(BundleWriter::Pack(src, dir / "one"));
    // A newer modification time must not show in the archive.
    fs::last_write_time(src / "a.txt", fs::last_write_time(src / "a.txt") + std::chrono::hours(30));
    ASSERT_TRUE(BundleWriter::Pack(src, dir / "two"));
    // Whole files are compared, so a timestamp or a different entry order in the archive would
    // show up here.
    EXPECT_EQ(Read(dir / "one"), Read(dir / "two"));

    // Packing over an existing bundle replaces it.
    Write(src / "c.txt", "ccc");
    ASSERT_TRUE(BundleWriter::Pack(src, dir / "one"));
    auto bundle = AssetBundle::LoadFromFile(dir / "one");
    ASSERT_NE(bundle, nullptr);
    EXPECT_THAT(bundle->GetAllAssetNames(), ElementsAre("a.txt", "b.txt", "c.txt"));
}

// By default libzip leaves no file behind for an archive without entries, so this checks that an
// empty folder still gives a bundle that opens.
TEST_F(BundleTest, EmptyFolderGivesAnEmptyBundle) {
    fs::create_directories(dir / "empty");
    ASSERT_TRUE(BundleWriter::Pack(dir / "empty", dir / "bundle"));
    auto bundle = AssetBundle::LoadFromFile(dir / "bundle");
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->GetAllAssetNames().empty());
    EXPECT_FALSE(bundle->LoadTextAsset("Stage_tuto_0001").has_value());
}

TEST_F(BundleTest, PackingAMissingFolderFailsAndWritesNothing) {
    Status s = BundleWriter::Pack(dir / "nope", dir / "bundle");
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), HasSubstr("nope"));
    // A failed pack must not leave a file that a later load could take for a bundle.
    EXPECT_FALSE(fs::exists(dir / "bundle"));
}

TEST_F(BundleTest, FilesThatAreNotBundlesGiveNullAndAnError) {
    Write(dir / "src" / "a.txt", std::string(2000, 'x'));
    ASSERT_TRUE(BundleWriter::Pack(dir / "src", dir / "full"));
    // A zip's directory of entries stands at its end, so the first 40 bytes keep the opening
    // signature but lose what is needed to list the contents.
    Write(dir / "truncated", Read(dir / "full").substr(0, 40));
    Write(dir / "text", "this is not a zip archive at all, just some words");
    Write(dir / "empty", "");
    fs::create_directories(dir / "folder");
    for (const char* name : {"text", "empty", "truncated", "missing", "folder"}) {
        // A new capture for each name ties the error to that file; the path must appear in it.
        LogCapture log;
        EXPECT_EQ(AssetBundle::LoadFromFile(dir / name), nullptr) << name;
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, (dir / name).string())) << name;
        EXPECT_TRUE(log.At(LogLevel::Warning).empty()) << name;

        // Open answers with the reason instead, and logs nothing.
        log.Clear();
        // The caller gets the path and the reason in the result, so the log must stay empty.
        auto opened = AssetBundle::Open(dir / name);
        ASSERT_FALSE(opened) << name;
        EXPECT_THAT(opened.error(), HasSubstr("Bundle " + (dir / name).string() + " cannot be opened: "));
        EXPECT_TRUE(log.messages().empty()) << name;
    }
}

TEST_F(BundleTest, FolderEntriesAreNotAssetsAndExactNamesWin) {
    // The order matters: a.txt stands before a, so finding "exact" shows that a full match beats
    // an earlier match without extension. B.txt and b.json share a name once case and extension
    // are dropped.
    fs::path p = MakeZip("custom.zip", {{"levels/", ""}, {"levels/Stage_normal_0001.txt", "one"},
                                        {"a.txt", "with extension"}, {"a", "exact"},
                                        {"B.txt", "first b"}, {"b.json", "second b"}});
    auto bundle = AssetBundle::LoadFromFile(p);
    ASSERT_NE(bundle, nullptr);
    // Names come in archive order, not sorted, and the folder entry is left out: six entries give
    // five assets.
    EXPECT_THAT(bundle->GetAllAssetNames(), ElementsAre("levels/Stage_normal_0001.txt", "a.txt", "a", "B.txt", "b.json"));
    EXPECT_EQ(bundle->AssetCount(), 5u);
    EXPECT_EQ(bundle->LoadTextAsset("A")->text(), "exact");
    EXPECT_EQ(bundle->LoadTextAsset("a.txt")->text(), "with extension");
    // Two entries with one name once the extension is gone: the first in the archive.
    EXPECT_EQ(bundle->LoadTextAsset("b")->text(), "first b");
    // With its extension given, the second of the two clashing entries can still be reached.
    EXPECT_EQ(bundle->LoadTextAsset("B.JSON")->text(), "second b");
    auto nested = bundle->LoadTextAsset("levels/Stage_normal_0001");
    ASSERT_TRUE(nested.has_value());
    // Lookup needs the folder path, but the asset's name is just the last part without extension.
    EXPECT_EQ(nested->name, "Stage_normal_0001");
    EXPECT_FALSE(bundle->LoadTextAsset("levels").has_value());
}

TEST_F(BundleTest, OversizedEntriesAreRefused) {
    // The two entries stand on either side of the limit: one byte above it is refused, exactly at
    // it is accepted.
    auto bundle = AssetBundle::LoadFromFile(MakeZip("big.zip", {{"big.txt", std::string(AssetBundle::kMaxAssetBytes + 1, '0')},
                                                                {"ok.txt", std::string(AssetBundle::kMaxAssetBytes, '1')}}));
    // The oversized entry does not spoil the bundle: it opens, and the refusal comes when that
    // asset is loaded.
    ASSERT_NE(bundle, nullptr);
    LogCapture log;
    EXPECT_FALSE(bundle->LoadTextAsset("big").has_value());
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "big.txt"));
    EXPECT_EQ(bundle->LoadTextAsset("ok")->bytes.size(), AssetBundle::kMaxAssetBytes);
}

TEST_F(BundleTest, DamagedEntryIsRefused) {
    const std::string payload = "level text that will be damaged on disk";
    std::string bytes = Read(MakeZip("good.zip", {{"bad.txt", payload}}, /*store=*/true));
    // Finds the payload as plain text inside the archive, which works because the entry was stored
    // uncompressed.
    size_t at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    // Flipping this bit turns the first letter from l (0x6C) into L (0x4C). The length stays the
    // same, so the archive's offsets still hold.
    bytes[at] ^= 0x20;  // the stored CRC no longer matches
    Write(dir / "damaged.zip", bytes);

    auto bundle = AssetBundle::LoadFromFile(dir / "damaged.zip");
    // Opening succeeds because the list of entries is intact; the damage comes to light when the
    // entry is read.
    ASSERT_NE(bundle, nullptr);
    LogCapture log;
    EXPECT_FALSE(bundle->LoadTextAsset("bad").has_value());
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "bad.txt"));
}

}  // namespace
