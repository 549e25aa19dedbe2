/*
 * Gives a store test its own temporary folder with Prefs opened on it, plus ways to look at and
 * change the files behind the store's back. SetUp points Paths at the folder before it opens
 * Prefs, and TearDown closes Prefs before it deletes the folder. RawDb works on the same database
 * file through a connection of its own, so a test can plant or read rows while Prefs is open.
 */
#pragma once
// Helpers for the store tests: a fresh data folder, captured log lines and
// direct access to the database file, as another writer would have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/store/Prefs.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, the same as an empty file.
inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Files in dir whose name starts with prefix.
inline std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    // Looks at direct entries, not into subfolders, and throws when dir does not exist.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    // The iterator's order is unspecified; sorting by path lets a test rely on positions in the
    // result.
    std::sort(out.begin(), out.end());
    return out;
}

// A second connection to the database file, as a hand editor would open it.
class RawDb {
public:
    explicit RawDb(const fs::path& file) {
        if (sqlite3_open(file.c_str(), &m_db) != SQLITE_OK) ADD_FAILURE() << "cannot open " << file;
        // A lock held by another connection is waited for up to 2000 ms; without this a statement
        // would fail at once with SQLITE_BUSY.
        sqlite3_busy_timeout(m_db, 2000);
    }
    // SQLite refuses to close a connection with open statements, so Query and ExecBlob finalize
    // theirs first.
    ~RawDb() { sqlite3_close(m_db); }
    // A copy would close the same handle twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) ADD_FAILURE() << sql << ": " << err;
        // The message is allocated by SQLite and must go back to it; on success err is null and
        // the call does nothing.
        sqlite3_free(err);
    }
    // First column of the first row, as bytes; empty optional when no row.
    std::optional<std::string> Query(const std::string& sql, const std::string& param = {}) {
        sqlite3_stmt* st = nullptr;
        std::optional<std::string> out;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(m_db);
            return out;
        }
        // A statement without placeholders ignores param.
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_text(st, 1, param.data(), static_cast<int>(param.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const void* p = sqlite3_column_blob(st, 0);
            // SQLite returns a null pointer for a NULL or zero-length value; both become an empty
            // string, which still differs from the empty optional of a missing row.
            out = std::string(static_cast<const char*>(p ? p : ""), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        }
        sqlite3_finalize(st);
        return out;
    }
    // Runs sql with ?1 = blob, ?2 = text.
    void ExecBlob(const std::string& sql, const std::string& blob, const std::string& text) {
        sqlite3_stmt* st = nullptr;
        // ASSERT_EQ returns from ExecBlob alone; the calling test runs on with the failure
        // recorded.
        ASSERT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        sqlite3_bind_blob(st, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(m_db);
        sqlite3_finalize(st);
    }

private:
    sqlite3* m_db = nullptr;
};

// A fresh data folder, opened; everything undone afterwards.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = MakeTempDir("parrox-store");
        ASSERT_FALSE(m_dir.empty());
        Paths::SetDataDir(m_dir);
        Status st = Prefs::Open(m_dir);
        ASSERT_TRUE(st.ok()) << st.error();
    }
    void TearDown() override {
        Prefs::Close();
        Clock::SetProvider({});
        std::error_code ec;
        // With an error code the removal does not throw out of TearDown.
        fs::remove_all(m_dir, ec);
    }
    // Opens the same folder again, so a test sees what reached the disk.
    void Reopen() {
        Prefs::Close();
        Status st = Prefs::Open(m_dir);
        ASSERT_TRUE(st.ok()) << st.error();
    }
    fs::path Db() const { return m_dir / "prefs.sqlite"; }
    fs::path KeyFile() const { return m_dir / "prefs.key"; }
    // The time stands still until the next FixClock or until TearDown drops the provider.
    static void FixClock(int64_t unixSeconds) {
        Clock::SetProvider([unixSeconds] { return Clock::TimePoint(std::chrono::seconds(unixSeconds)); });
    }

    fs::path m_dir;
};
