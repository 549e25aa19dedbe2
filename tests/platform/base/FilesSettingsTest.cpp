// Whole-file reads and writes, the data folder's lock, and the settings files as an operator
// (or a mistake) leaves them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/Settings.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

namespace {

// Gives the permission bits with setuid, setgid and sticky, the file type masked off. If stat
// fails, the zeroed struct makes the result 0 after the failure is recorded.
unsigned Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// The temporary stream closes at the end of the statement, so the text is written out before the
// next line runs. The new file's mode follows the umask, which is why tests that depend on a mode
// set it themselves.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Gives each test a folder of its own and leaves the process-wide settings empty afterwards.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = MakeTempDir("parrox-files");
        // A fatal failure here keeps the test body from running with an empty path.
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override {
        Settings::Clear();
        // Known keys are kept apart from the loaded values, so they are reset as well; otherwise
        // one test's list would still judge the files of the next.
        Settings::SetKnownKeys({});
        std::error_code ec;
        // The error_code form does not throw, so a failed cleanup does not fail the test.
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

TEST_F(FilesTest, ReadTextFileRefusesWhatIsTooBigAndTellsMissingFromUnreadable) {
    Write(m_dir / "small.txt", "abc");
    // The limit is inclusive: three bytes pass a limit of 3 and are refused at 2.
    Result<std::string> small = ReadTextFile(m_dir / "small.txt", 3);
    ASSERT_TRUE(small) << small.error();
    EXPECT_EQ(*small, "abc");

    Result<std::string> big = ReadTextFile(m_dir / "small.txt", 2);
    ASSERT_FALSE(big);
    EXPECT_THAT(big.error(), AllOf(HasSubstr((m_dir / "small.txt").string()), HasSubstr("too big"), HasSubstr("3 bytes")));

    bool missing = false;
    EXPECT_FALSE(ReadTextFile(m_dir / "none.txt", 10, &missing));
    EXPECT_TRUE(missing);
    // The flag is still true from the call before, so finding it false afterwards shows that the
    // read resets it and does not merely set it for a missing file.
    Result<std::string> folder = ReadTextFile(m_dir, 10, &missing);
    ASSERT_FALSE(folder);
    EXPECT_FALSE(missing);
    EXPECT_THAT(folder.error(), HasSubstr(m_dir.string()));

    // A file that says it is empty but is not (as /proc's) is still bounded.
    Result<std::string> proc = ReadTextFile("/proc/self/status", 16);
    ASSERT_FALSE(proc);
    EXPECT_THAT(proc.error(), HasSubstr("too big"));
}

TEST_F(FilesTest, WhatTheGameWritesIsPrivate) {
    // Two folder levels are missing here, so the mode of each created level can be checked, not
    // just that of the last.
    const fs::path file = m_dir / "new" / "deeper" / "record.gif";
    ASSERT_TRUE(WriteFileAtomic(file, "GIF89a"));
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(m_dir / "new"), 0700u);
    EXPECT_EQ(Mode(m_dir / "new" / "deeper"), 0700u);

    // Replacing a file of an older build (and its leftover .tmp) leaves it private too.
    Write(m_dir / "old.txt", "x");
    // Opening an existing file with a creation mode does not change its permissions, so a reused
    // .tmp would carry its 0644 over to the final name. That is the case set up here.
    Write(m_dir / "old.txt.tmp", "y");
    ::chmod((m_dir / "old.txt").c_str(), 0644);
    ::chmod((m_dir / "old.txt.tmp").c_str(), 0644);
    ASSERT_TRUE(WriteFileAtomic(m_dir / "old.txt", "z"));
    EXPECT_EQ(Mode(m_dir / "old.txt"), 0600u);

    // A folder that exists keeps its mode; one in the way is named.
    ::chmod(m_dir.c_str(), 0755);
    ASSERT_TRUE(CreatePrivateFolders(m_dir));
    EXPECT_EQ(Mode(m_dir), 0755u);
    // A regular file stands where a folder is needed, so nothing can be created below it.
    Status blocked = CreatePrivateFolders(m_dir / "old.txt" / "sub");
    ASSERT_FALSE(blocked);
    EXPECT_THAT(blocked.error(), AllOf(HasSubstr((m_dir / "old.txt").string()), HasSubstr("Not a directory")));
}

TEST_F(FilesTest, TheFolderLockKeepsASecondHolderOut) {
    // Another process's hold, as a second copy of the game would have it.
    const int other = ::open((m_dir / "parrox.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    // An flock belongs to the open file description, not to the process, so this separate open
    // conflicts with HoldFolderLock just as another process would. LOCK_NB makes a conflict return
    // at once instead of blocking.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    Status refused = HoldFolderLock(m_dir);
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error(), AllOf(HasSubstr(m_dir.string()), HasSubstr("in use"), HasSubstr("--data-dir")));

    ::close(other);
    // Closing the only descriptor of that hold dropped its lock, so the same call now succeeds
    // although the lock file is still there.
    ASSERT_TRUE(HoldFolderLock(m_dir));
    EXPECT_EQ(Mode(m_dir / "parrox.lock"), 0600u);
    const int again = ::open((m_dir / "parrox.lock").c_str(), O_RDWR);
    EXPECT_NE(::flock(again, LOCK_EX | LOCK_NB), 0);  // held for as long as we live
    // The same descriptor that was refused a moment ago gets the lock after the release, which
    // shows that the hold itself was in the way.
    ReleaseFolderLock();
    EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0);
    ::close(again);

    // Taking the lock does not create the folder: a missing one is an error that names it.
    Status noFolder = HoldFolderLock(m_dir / "missing");
    ASSERT_FALSE(noFolder);
    EXPECT_THAT(noFolder.error(), HasSubstr((m_dir / "missing").string()));
}

// A settings file that cannot be used is named, with where it goes wrong, and never its text.
TEST_F(FilesTest, ASettingsFileThatCannotBeUsedIsNamedAndNeverQuoted) {
    // One unusable file: a label for the trace, its whole text, and a fragment the error must
    // contain.
    struct Case {
        const char* what;
        std::string text;
        std::string says;
    };
    // Positions count from 1. In the unquoted case, four spaces, the ten characters of the quoted
    // key, a colon and a space fill columns 1 to 16, so the bad value starts at 17. The cut-short
    // text has 42 characters, and the error points just past them, at 43.
    const Case cases[] = {
        {"nested a hundred thousand levels", std::string(100000, '[') + std::string(100000, ']'), "nests deeper"},
        {"nested in objects", [] {
             // Builds 40 nested objects around the number 1. The text is valid JSON, so depth is
             // the sole reason to refuse it.
             std::string t;
             for (int i = 0; i < 40; ++i) t += "{\"a\":";
             return t + "1" + std::string(40, '}');
         }(), "nests deeper"},
        {"a password left unquoted", "{\n  \"crash_mail\": {\n    \"password\": hunter2secret\n  }\n}", "line 3, column 17"},
        {"cut short", "{\"crash_mail\": {\"password\": \"hunter2secret", "line 1, column 43"},
        {"not an object", "[\"hunter2secret\"]", "not a JSON object"},
        {"above 16 MiB", "{\"pad\": \"" + std::string(17u << 20, 'x') + "\"}", "too big"},
    };
    const fs::path file = m_dir / "settings.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(file, c.text);
        // Clearing in each round keeps an earlier case from answering the Has check, and a new
        // capture counts just this case's messages.
        Settings::Clear();
        LogCapture log;
        // The defaults path does not exist, which is no error in itself, so the failure must come
        // from the settings file.
        Status st = Settings::Load(m_dir / "none.json", file);
        ASSERT_FALSE(st);
        EXPECT_THAT(st.error(), AllOf(HasSubstr(file.string()), HasSubstr(c.says)));
        EXPECT_THAT(st.error(), Not(HasSubstr("hunter2")));
        ASSERT_THAT(log.At(LogLevel::Error), SizeIs(1));
        // The logged line and the returned error are the same text, so checking one for leaked
        // values covers the other.
        EXPECT_EQ(log.At(LogLevel::Error)[0], st.error());
        EXPECT_FALSE(Settings::Has("crash_mail"));
    }
}

TEST_F(FilesTest, SettingsNotUnderstoodAreWarnedAboutOnceByNameAndLeftOut) {
    // A dotted name means nesting: crash_mail.port is the key port inside the group crash_mail.
    static constexpr Settings::Key kKeys[] = {
        {"publisher.base_url", Settings::Type::String},
        {"crash_mail.port", Settings::Type::Int},
        {"net.timeout_s", Settings::Type::Number},
        {"android.network", Settings::Type::Bool},
        {"minors.exemption_adult_ids", Settings::Type::List},
    };
    Settings::SetKnownKeys(kKeys);
    // The defaults hold good values for keys the settings file gets wrong, so a rejected entry can
    // be seen to fall back to them.
    Write(m_dir / "defaults.json",
          R"({"crash_mail": {"port": 587}, "net": {"timeout_s": 30}, "android": {"network": true}})");
    const fs::path file = m_dir / "settings.json";
    // Seven entries here are wrong in different ways. net.timeout_s is the one that is right, and
    // it must still replace the default of 30.
    Write(file, R"({"publisher.base_url": "http://publisher.example",
                    "crash_mail": {"port": "587x", "prot": 25},
                    "net": {"timeout_s": 12.5},
                    "android": {"network": "no"},
                    "minors": {"exemption_adult_ids": {"idName": "x"}},
                    "moregames": {"server_url": "http://more.example"},
                    "publisher": "http://elsewhere"})");
    ::chmod(file.c_str(), 0600);
    LogCapture log;
    ASSERT_TRUE(Settings::Load(m_dir / "defaults.json", file));

    struct Expect {
        std::string key, says;
    };
    const Expect warned[] = {
        {"\"publisher.base_url\"", "write it nested: {\"publisher\": {\"base_url\": ...}}"},
        {"\"crash_mail.port\"", "should be a whole number, not a text"},
        {"\"crash_mail.prot\"", "not a known setting"},
        {"\"android.network\"", "should be true or false, not a text"},
        {"\"minors.exemption_adult_ids\"", "should be a list, not a group"},
        {"\"moregames\"", "not a known setting"},
        {"\"publisher\"", "should be a group of settings, not a text"},
    };
    const std::vector<std::string> lines = log.At(LogLevel::Warning);
    // One warning for each wrong entry. The file's mode is 0600, so the warning about readable
    // files does not add an eighth.
    EXPECT_THAT(lines, SizeIs(std::size(warned)));
    for (const Expect& e : warned) {
        SCOPED_TRACE(e.key);
        int n = 0;
        // Key, explanation and path must all be in the same line. The key alone would not do: the
        // hint for publisher.base_url also contains "publisher" in quotes, and the explanation
        // tells the two apart.
        for (const std::string& l : lines) n += l.find(e.key) != std::string::npos && l.find(e.says) != std::string::npos &&
                                                l.find(file.string()) != std::string::npos;
        EXPECT_EQ(n, 1);
    }
    for (const std::string& l : lines) EXPECT_THAT(l, Not(HasSubstr("example")));  // names, never values

    // What was not understood does not cover the defaults below it; the rest is read.
    EXPECT_EQ(Settings::GetInt("crash_mail.port", 0), 587);
    EXPECT_TRUE(Settings::GetBool("android.network", false));
    EXPECT_FLOAT_EQ(Settings::GetFloat("net.timeout_s", 0), 12.5f);
    // Neither the dotted key nor the text given for publisher yields a value, so the caller's
    // fallback comes back.
    EXPECT_EQ(Settings::GetString("publisher.base_url", "off"), "off");
    EXPECT_FALSE(Settings::Has("moregames"));
}

TEST_F(FilesTest, ASettingsFileOthersCanReadIsWarnedAboutOnce) {
    const fs::path file = m_dir / "settings.json";
    Write(file, R"({"crash_mail": {"password": "x"}})");
    ::chmod(file.c_str(), 0644);
    LogCapture log;
    ASSERT_TRUE(Settings::Load(m_dir / "none.json", file));
    // The second load of the same file must stay silent: the count of one below covers both loads.
    ASSERT_TRUE(Settings::Load(m_dir / "none.json", file));
    ASSERT_THAT(log.At(LogLevel::Warning), SizeIs(1));
    EXPECT_THAT(log.At(LogLevel::Warning)[0], AllOf(HasSubstr(file.string()), HasSubstr("0644"), HasSubstr("chmod 600")));
    EXPECT_EQ(Settings::GetString("crash_mail.password", ""), "x");  // a warning, not a refusal
}

TEST_F(FilesTest, TheDefaultsFileIsNotWarnedAboutForItsMode) {
    Write(m_dir / "defaults.json", R"({"a": 1})");
    ::chmod((m_dir / "defaults.json").c_str(), 0644);
    LogCapture log;
    // This file has the same 0644 mode that draws a warning in the test above, but it is passed as
    // the defaults, where the mode is not reported.
    ASSERT_TRUE(Settings::Load(m_dir / "defaults.json", m_dir / "none.json"));
    EXPECT_THAT(log.At(LogLevel::Warning), IsEmpty());
    EXPECT_EQ(Settings::GetInt("a", 0), 1);
}

}  // namespace
