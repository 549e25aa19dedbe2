/*
 * Checks the tamper-checked preference layer against a real SQLite store in a temporary directory.
 * The tests write through EncryptedPrefs, then read or edit the same entries through PlayerPrefs,
 * so a value, its digest and its salt index can be inspected or broken separately. DigestOf and
 * SaltOf rebuild the expected digest from outside the layer, and SQL triggers added over a second
 * connection make chosen writes fail. The fixture opens the store and clears Settings before each
 * test, so the built-in secrets apply until a test overrides them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/TempDir.h"
#include "core/EncryptedPrefs.h"
#include "platform/base/Paths.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"
#include "platform/store/Prefs.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The built-in defaults, which assets/settings.json repeats.
const std::string kPrivateKey = "vR8q#Lm2Tz5w";
// The position in this list is the number stored under `_used_key`, so the order matters as much
// as the texts. Valid indices are 0 to 4.
const std::vector<std::string> kSalts = {"k3", "Qx", "7p", "Hd", "e9"};

class EncryptedPrefsTest : public ::testing::Test {
protected:
    // The directory must exist before Paths and Prefs are pointed at it. A failed ASSERT here
    // makes gtest skip the test body, while TearDown still runs.
    void SetUp() override {
        m_dir = MakeTempDir("parrox-eprefs");
        ASSERT_FALSE(m_dir.empty());
        Paths::SetDataDir(m_dir);
        ASSERT_TRUE(Prefs::Open(m_dir).ok());
        Settings::Clear();
        // A fixed seed makes the values drawn from Random repeat from run to run, so a failure can
        // be reproduced.
        Random::InitState(20240301);
    }
    void TearDown() override {
        Settings::Clear();
        // The store is closed before its directory is removed, so the database file is no longer
        // held open when it is deleted.
        Prefs::Close();
        // With an error code the removal reports failure instead of throwing, so a leftover
        // directory does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // The digest as another writer who knows the scheme would compute it.
    static std::string DigestOf(const std::string& type, int salt, const std::string& value) {
        // The hashed text is type, private key, salt and value joined by underscores. `at` throws
        // for an index outside the list, so a missing salt entry, which SaltOf gives as -1, cannot
        // quietly produce a digest.
        return EncryptedPrefs::Md5(type + "_" + kPrivateKey + "_" + kSalts.at(salt) + "_" + value);
    }
    // The default of -1 lies outside the valid indices and so tells a missing entry from a stored
    // 0.
    static int SaltOf(const std::string& key) { return PlayerPrefs::GetInt(key + "_used_key", -1); }

    // SQL on the store's file from a second connection, as another writer would.
    void Raw(const std::string& sql) {
        sqlite3* db = nullptr;
        // Opens the file that Prefs already has open. The connection lasts for this one call, so
        // it holds no lock when the store writes next.
        ASSERT_EQ(sqlite3_open((m_dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        // EXPECT rather than ASSERT, so the error text is freed and the connection closed even
        // when the SQL fails.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // From now on every write or delete of the plain entry `entry` fails, as a
    // full disk would make it.
    void FailWritesOf(const std::string& entry) {
        // One trigger per kind of statement. A DELETE has only an OLD row and an INSERT only a NEW
        // one, hence the choice of alias. RAISE(ABORT) undoes just the failing statement and
        // leaves the surrounding transaction open, so undoing the earlier entries is left to the
        // code under test.
        for (const char* op : {"INSERT", "UPDATE", "DELETE"})
            Raw(fmt::format("CREATE TRIGGER fail_{0} BEFORE {0} ON plain WHEN {1}.key = '{2}' "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
                            op, std::string(op) == "DELETE" ? "OLD" : "NEW", entry));
    }
    // The trigger names do not include the entry, so this must run before FailWritesOf can be used
    // again.
    void WritesWorkAgain() { Raw("DROP TRIGGER fail_INSERT; DROP TRIGGER fail_UPDATE; DROP TRIGGER fail_DELETE;"); }

    std::filesystem::path m_dir;
};

TEST_F(EncryptedPrefsTest, ValueEditedByAnotherWriterReadsTheDefault) {
    EncryptedPrefs::SetInt("a", 7);
    EXPECT_EQ(EncryptedPrefs::GetInt("a", -1), 7);
    // Changes the value alone. The digest was made over the text "7", so the check against "8"
    // fails and the default comes back.
    PlayerPrefs::SetInt("a", 8);
    EXPECT_EQ(EncryptedPrefs::GetInt("a", -1), -1);
    // The entries are left as they are.
    EXPECT_EQ(PlayerPrefs::GetInt("a", 0), 8);
    EXPECT_TRUE(PlayerPrefs::HasKey("a_encryption_check"));

    EncryptedPrefs::SetString("name", "骑士");
    EXPECT_EQ(EncryptedPrefs::GetString("name", "?"), "骑士");
    // The last character is a lookalike of the same byte length, so only a comparison of the bytes
    // themselves can tell the two names apart.
    PlayerPrefs::SetString("name", "骑土");
    EXPECT_EQ(EncryptedPrefs::GetString("name", "?"), "?");
}

// Each saved key has three plain entries: the value under the key itself, the digest under
// `_encryption_check` and the salt index under `_used_key`.
TEST_F(EncryptedPrefsTest, EntriesFollowTheKeyConventions) {
    EncryptedPrefs::SetInt("Coin", -42);
    EncryptedPrefs::SetFloat("Speed", 1.5f);
    EncryptedPrefs::SetString("Name", "骑士");
    EXPECT_EQ(PlayerPrefs::GetInt("Coin", 0), -42);
    EXPECT_EQ(PlayerPrefs::GetFloat("Speed", 0), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("Name", ""), "骑士");
    EXPECT_EQ(PlayerPrefs::GetString("Coin_encryption_check"), DigestOf("int", SaltOf("Coin"), "-42"));
    // A float is hashed as its thousandths: 1.5 x 1000 gives "1500".
    EXPECT_EQ(PlayerPrefs::GetString("Speed_encryption_check"), DigestOf("float", SaltOf("Speed"), "1500"));
    EXPECT_EQ(PlayerPrefs::GetString("Name_encryption_check"), DigestOf("string", SaltOf("Name"), "骑士"));

    // A missing salt index reads as salt 0.
    PlayerPrefs::SetInt("Hand", 5);
    PlayerPrefs::SetString("Hand_encryption_check", DigestOf("int", 0, "5"));
    EXPECT_EQ(EncryptedPrefs::GetInt("Hand", -1), 5);
}

TEST_F(EncryptedPrefsTest, BrokenDigestEntriesFailTheCheck) {
    struct Case {
        const char* name;
        // Receives the salt index that the write used, so a case can pick a different one. With
        // index 4, (4 + 1) % 5 wraps to 0 and stays valid.
        void (*edit)(int salt);
    };
    const Case cases[] = {
        {"digest removed", [](int) { PlayerPrefs::DeleteKey("v_encryption_check"); }},
        {"digest edited", [](int) { PlayerPrefs::SetString("v_encryption_check", std::string(32, '0')); }},
        {"digest of another type", [](int) { PlayerPrefs::SetInt("v_encryption_check", 1); }},
        {"other salt index", [](int salt) { PlayerPrefs::SetInt("v_used_key", (salt + 1) % 5); }},
        {"salt index 5", [](int) { PlayerPrefs::SetInt("v_used_key", 5); }},
        {"salt index -1", [](int) { PlayerPrefs::SetInt("v_used_key", -1); }},
        {"salt index of another type", [](int) { PlayerPrefs::SetString("v_used_key", "0"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh write restores all three entries, so damage from one case does not reach the
        // next.
        EncryptedPrefs::SetInt("v", 1234);
        ASSERT_EQ(EncryptedPrefs::GetInt("v", -1), 1234);
        int salt = SaltOf("v");
        // A salt-of-another-type case only breaks a check made with a salt other than 0.
        if (std::string(c.name) == "salt index of another type" && salt == 0) {
            // Moves the entry to salt 1 with a matching digest, so it is valid again until
            // `c.edit` replaces the index.
            PlayerPrefs::SetInt("v_used_key", 1);
            PlayerPrefs::SetString("v_encryption_check", DigestOf("int", 1, "1234"));
        }
        c.edit(salt);
        EXPECT_EQ(EncryptedPrefs::GetInt("v", -1), -1);
    }
}

// The value and its two check entries land together or not at all: a write that
// fails on the way (a full disk, a crash) leaves the old value readable.
TEST_F(EncryptedPrefsTest, AWriteThatFailsHalfWayKeepsTheOldValue) {
    // Lets one sequence of steps run for all three value types. `n` selects the old value (1) or
    // the new one (2).
    struct Type {
        const char* name;
        std::function<Status(int)> set;        // saves the n-th value of the type under "v"
        std::function<bool(int)> readsAs;      // "v" reads as the n-th value
    };
    const Type types[] = {
        {"int", [](int n) { return EncryptedPrefs::SetInt("v", n); },
         [](int n) { return EncryptedPrefs::GetInt("v", -1) == n; }},
        {"float", [](int n) { return EncryptedPrefs::SetFloat("v", n + 0.25f); },
         [](int n) { return EncryptedPrefs::GetFloat("v", -1) == n + 0.25f; }},
        {"string", [](int n) { return EncryptedPrefs::SetString("v", "value " + std::to_string(n)); },
         [](int n) { return EncryptedPrefs::GetString("v", "?") == "value " + std::to_string(n); }},
    };
    for (const Type& t : types) {
        // Each of the three entries fails in turn, so the rollback is tried wherever the failing
        // write stands in the order.
        for (const char* entry : {"v", "v_encryption_check", "v_used_key"}) {
            SCOPED_TRACE(std::string(t.name) + ", failing write of " + entry);
            ASSERT_TRUE(t.set(1).ok());
            // Kept for a direct comparison: a readable old value alone would not show that digest
            // and index are unchanged.
            const std::string oldCheck = PlayerPrefs::GetString("v_encryption_check");
            const int oldSalt = SaltOf("v");
            FailWritesOf(entry);
            // Read once the triggers are in place, so only the failing write lies between the two
            // readings.
            const uint64_t commits = Prefs::CommitCount();
            EXPECT_FALSE(t.set(2).ok());
            EXPECT_EQ(Prefs::CommitCount(), commits);
            EXPECT_TRUE(t.readsAs(1));
            EXPECT_EQ(PlayerPrefs::GetString("v_encryption_check"), oldCheck);
            EXPECT_EQ(SaltOf("v"), oldSalt);
            // SQLite allows one writer at a time, so a write transaction left open by the failed
            // set would get in the way of this second connection.
            WritesWorkAgain();
            ASSERT_TRUE(t.set(2).ok());
            EXPECT_TRUE(t.readsAs(2));
            // The next round starts without entries, since all types share the key "v".
            EncryptedPrefs::DeleteKey("v");
        }
    }
}

TEST_F(EncryptedPrefsTest, AListOrADeleteThatFailsHalfWayChangesNothing) {
    ASSERT_TRUE(EncryptedPrefs::SetIntList("L", {1, 2, 3}).ok());
    // This entry belongs to the third element. The new values 7 and 8 of the first two must not
    // remain either.
    FailWritesOf("L2_used_key");
    EXPECT_FALSE(EncryptedPrefs::SetIntList("L", {7, 8, 9}).ok());
    EXPECT_THAT(EncryptedPrefs::GetIntList("L"), ElementsAre(1, 2, 3));
    WritesWorkAgain();

    ASSERT_TRUE(EncryptedPrefs::SetInt("k", 5).ok());
    // The delete has to remove three entries. When the index cannot go, value and digest must stay
    // too, or the read below would not give 5.
    FailWritesOf("k_used_key");
    EXPECT_FALSE(EncryptedPrefs::DeleteKey("k").ok());
    EXPECT_EQ(EncryptedPrefs::GetInt("k", -1), 5);
    WritesWorkAgain();
    ASSERT_TRUE(EncryptedPrefs::DeleteKey("k").ok());
    EXPECT_FALSE(EncryptedPrefs::HasKey("k"));
}

// One tamper-checked write is one commit (one disk sync), however many entries it
// touches; reads commit nothing.
TEST_F(EncryptedPrefsTest, EachWriteIsOneCommit) {
    // Written before counting starts, so the reads case has a value to find.
    EncryptedPrefs::SetInt("seen", 1);
    struct Case {
        const char* name;
        std::function<void()> run;
        uint64_t commits;
    };
    // The order matters: DeleteKey removes what SetInt wrote, and the reads rely on "b" and "L"
    // from earlier cases. The list of 6 touches 6 x 3 = 18 entries and still counts as one commit.
    const Case cases[] = {
        {"SetInt", [] { EXPECT_TRUE(EncryptedPrefs::SetInt("a", 1).ok()); }, 1},
        {"SetFloat", [] { EXPECT_TRUE(EncryptedPrefs::SetFloat("b", 1.5f).ok()); }, 1},
        {"SetString", [] { EXPECT_TRUE(EncryptedPrefs::SetString("c", "骑士").ok()); }, 1},
        {"SetIntList of 6", [] { EXPECT_TRUE(EncryptedPrefs::SetIntList("L", {1, 2, 3, 4, 5, 6}).ok()); }, 1},
        {"DeleteKey", [] { EXPECT_TRUE(EncryptedPrefs::DeleteKey("a").ok()); }, 1},
        {"reads", [] {
             EXPECT_EQ(EncryptedPrefs::GetInt("seen", -1), 1);
             EXPECT_EQ(EncryptedPrefs::GetIntList("L").size(), 6u);
             EXPECT_TRUE(EncryptedPrefs::HasKey("b"));
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = Prefs::CommitCount();
        c.run();
        EXPECT_EQ(Prefs::CommitCount() - before, c.commits);
    }
}

TEST_F(EncryptedPrefsTest, FloatsAreCheckedToTheThousandth) {
    EncryptedPrefs::SetFloat("f", 1.5f);
    EXPECT_EQ(EncryptedPrefs::GetFloat("f", -1), 1.5f);
    // Same floor(value x 1000): passes, and the changed value is what comes back.
    PlayerPrefs::SetFloat("f", 1.5004f);
    EXPECT_EQ(EncryptedPrefs::GetFloat("f", -1), 1.5004f);
    // 1.501 gives 1501 and 1.4999 gives 1499, one step to either side of the 1500 that was hashed.
    PlayerPrefs::SetFloat("f", 1.501f);
    EXPECT_EQ(EncryptedPrefs::GetFloat("f", -1), -1);
    PlayerPrefs::SetFloat("f", 1.4999f);
    EXPECT_EQ(EncryptedPrefs::GetFloat("f", -1), -1);

    // Negative values round down, not towards zero: -0.0004 x 1000 is -0.4, whose floor is -1.
    // Write and read must agree on that.
    for (float v : {0.0f, -2.5f, -0.0004f, 0.001f, 123456.789f, 3.0e12f}) {
        EncryptedPrefs::SetFloat("g", v);
        EXPECT_EQ(EncryptedPrefs::GetFloat("g", -1), v) << v;
    }
    // Past seven digits the general format drops the tail: 3e12 and a near value
    // share their check text.
    EncryptedPrefs::SetFloat("g", 3.0e12f);
    EXPECT_EQ(PlayerPrefs::GetString("g_encryption_check"), DigestOf("float", SaltOf("g"), "3E+15"));
    // This is the next float above 3e12, where neighbours lie 262144 apart, so the edit is the
    // smallest one possible.
    PlayerPrefs::SetFloat("g", 3.0000002e12f);
    EXPECT_EQ(EncryptedPrefs::GetFloat("g", -1), 3.0000002e12f);
}

TEST_F(EncryptedPrefsTest, MissingAndMistypedValuesReadTheDefault) {
    EXPECT_EQ(EncryptedPrefs::GetInt("none", 5), 5);
    EXPECT_EQ(EncryptedPrefs::GetFloat("none", 5), 5);
    EXPECT_EQ(EncryptedPrefs::GetString("none", "d"), "d");
    // The plain store's read of a missing value (0, empty) is what gets checked.
    EncryptedPrefs::SetInt("zero", 0);
    EncryptedPrefs::SetString("empty", "");
    EXPECT_EQ(EncryptedPrefs::GetInt("zero", 5), 0);
    EXPECT_EQ(EncryptedPrefs::GetString("empty", "d"), "");
    // Only the value entry goes. The digest left behind was made for 0 or the empty text, which is
    // also what the plain read now gives, so the check passes and the default is not used.
    PlayerPrefs::DeleteKey("zero");
    PlayerPrefs::DeleteKey("empty");
    EXPECT_EQ(EncryptedPrefs::GetInt("zero", 5), 0);
    EXPECT_EQ(EncryptedPrefs::GetString("empty", "d"), "");

    EncryptedPrefs::SetString("n", "7");
    // The type name is part of the hashed text, so a digest made for the string "7" cannot match
    // one made for an int.
    EXPECT_EQ(EncryptedPrefs::GetInt("n", -1), -1);
    EncryptedPrefs::SetInt("i", 7);
    EXPECT_EQ(EncryptedPrefs::GetString("i", "d"), "d");
}

TEST_F(EncryptedPrefsTest, IntListsStopAtTheFirstBadElement) {
    EXPECT_THAT(EncryptedPrefs::GetIntList("L"), IsEmpty());
    EncryptedPrefs::SetIntList("L", {1, 2, 3, 4});
    EXPECT_THAT(EncryptedPrefs::GetIntList("L"), ElementsAre(1, 2, 3, 4));
    // Elements are ordinary checked ints under the key plus their position, so "L2" is the third.
    EXPECT_EQ(EncryptedPrefs::GetInt("L2", -1), 3);

    // Breaks the third element. The fourth is still valid but is no longer reached.
    PlayerPrefs::SetInt("L2", 30);
    EXPECT_THAT(EncryptedPrefs::GetIntList("L"), ElementsAre(1, 2));

    // A shorter list overwrites the front and leaves the rest.
    EncryptedPrefs::SetIntList("L", {9, 8, 7});
    EXPECT_THAT(EncryptedPrefs::GetIntList("L"), ElementsAre(9, 8, 7, 4));
    // A gap ends the list.
    EncryptedPrefs::DeleteKey("L1");
    EXPECT_THAT(EncryptedPrefs::GetIntList("L"), ElementsAre(9));
    PlayerPrefs::SetInt("L0", 1);
    EXPECT_THAT(EncryptedPrefs::GetIntList("L"), IsEmpty());
}

TEST_F(EncryptedPrefsTest, HasKeyAndDeleteKey) {
    EXPECT_FALSE(EncryptedPrefs::HasKey("k"));
    EncryptedPrefs::SetInt("k", 1);
    EXPECT_TRUE(EncryptedPrefs::HasKey("k"));
    // The value entry is what counts, checked or not.
    PlayerPrefs::SetInt("k", 2);
    EXPECT_TRUE(EncryptedPrefs::HasKey("k"));
    // Must remove the digest and the index along with the value, as the plain lookups below
    // confirm.
    EncryptedPrefs::DeleteKey("k");
    EXPECT_FALSE(EncryptedPrefs::HasKey("k"));
    EXPECT_FALSE(PlayerPrefs::HasKey("k_encryption_check"));
    EXPECT_FALSE(PlayerPrefs::HasKey("k_used_key"));
}

TEST_F(EncryptedPrefsTest, SaltsAreDrawnFromAllFive) {
    std::set<int> seen;
    // With even draws, the chance that 200 writes miss one of the five salts is about 5 x 0.8^200,
    // or 2 in 10^19.
    for (int i = 0; i < 200; ++i) {
        EncryptedPrefs::SetInt("s", i);
        int salt = SaltOf("s");
        ASSERT_GE(salt, 0);
        ASSERT_LT(salt, 5);
        seen.insert(salt);
        // Reading back in each round checks the value under whichever salt was just drawn.
        ASSERT_EQ(EncryptedPrefs::GetInt("s", -1), i);
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(EncryptedPrefsTest, SecretsComeFromSettings) {
    EncryptedPrefs::SetInt("a", 7);
    // The shipped settings repeat the built-in defaults, so old saves still read.
    Settings::Load(PARROX_SOURCE_DIR "/assets/settings.json", m_dir / "no-override.json");
    EXPECT_EQ(EncryptedPrefs::GetInt("a", -1), 7);

    // The stored digest was made with the old key and stops matching at once. Writing the value
    // again makes a digest under the new key.
    Settings::SetString("encrypted_prefs.private_key", "another-key!");
    EXPECT_EQ(EncryptedPrefs::GetInt("a", -1), -1);
    EncryptedPrefs::SetInt("a", 7);
    EXPECT_EQ(EncryptedPrefs::GetInt("a", -1), 7);

    // A salt setting applies to its own index only.
    int salt = SaltOf("a");
    // Changes the salt after the one in use, wrapping from 4 to 0, so the stored digest must still
    // match.
    Settings::SetString("encrypted_prefs.salt" + std::to_string((salt + 1) % 5), "zz");
    EXPECT_EQ(EncryptedPrefs::GetInt("a", -1), 7);
    Settings::SetString("encrypted_prefs.salt" + std::to_string(salt), "zz");
    EXPECT_EQ(EncryptedPrefs::GetInt("a", -1), -1);
}

// Stored digests are compared as text, so a change to the lower-case hex form or to the hashing of
// UTF-8 bytes would make existing saves read as defaults.
TEST_F(EncryptedPrefsTest, Md5KnownVectors) {
    EXPECT_EQ(EncryptedPrefs::Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(EncryptedPrefs::Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(EncryptedPrefs::Md5("骑士爬塔"), "fc309f722fb0a47e75e5d7893ace33d3");
    EXPECT_EQ(EncryptedPrefs::Md5("168"), "006f52e9102a8d3be2fe5614f42ba989");
}

}  // namespace
