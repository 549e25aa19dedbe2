/*
 * Exercises a key-value store that keeps a plain form and an obscured form in one SQLite database,
 * through their static calls and by looking at the files underneath. Behaviour common to both
 * forms runs once per form through a table of function pointers. The other tests cover
 * transactions, the move of plain values into the obscured form, unusable folders, forked and
 * killed processes, tampering and damaged files. They start with the store open in the folder
 * m_dir; many close it, change a file or a row through a second raw connection, then open it again
 * and check the values, the log lines and what was set aside.
 */
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <iostream>
#include <ostream>
#include <set>
#include <thread>

#include "platform/store/Prefs.h"
#include "StoreTestUtil.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// The two forms behind one face, so the shared behaviour runs against both.
struct Form {
    // Also becomes the suffix of the generated test names, so it must hold nothing but letters,
    // digits or underscores.
    const char* name;
    Status (*SetInt)(std::string_view, int);
    // The second argument is the default, handed back when the key is missing or holds another
    // type.
    int (*GetInt)(std::string_view, int);
    Status (*SetFloat)(std::string_view, float);
    float (*GetFloat)(std::string_view, float);
    Status (*SetString)(std::string_view, std::string_view);
    std::string (*GetString)(std::string_view, std::string_view);
    Status (*SetBool)(std::string_view, bool);
    bool (*GetBool)(std::string_view, bool);
    bool (*HasKey)(std::string_view);
    Status (*DeleteKey)(std::string_view);
    Status (*DeleteAll)();
};

// Fills the table from the static methods of P. The list is positional and must follow the field
// order of Form; no two entries share a signature, so a swapped pair does not compile.
template <typename P>
Form MakeForm(const char* name) {
    return {name,       &P::SetInt,  &P::GetInt,  &P::SetFloat,  &P::GetFloat,  &P::SetString,
            &P::GetString, &P::SetBool, &P::GetBool, &P::HasKey, &P::DeleteKey, &P::DeleteAll};
}

// Printed as its name: gtest would otherwise dump the function pointers' bytes
// into every test's listed name, different in each build.
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

const Form kPlain = MakeForm<PlayerPrefs>("Plain");
const Form kObscured = MakeForm<ObscuredPrefs>("Obscured");

// StoreTest brings the store and its folder; WithParamInterface adds GetParam() without a second
// Test base class.
class BothForms : public StoreTest, public ::testing::WithParamInterface<Form> {};

// The lambda names each instance after its form, giving for example
// Prefs/BothForms.KeysAreDataNotSql/Plain.
INSTANTIATE_TEST_SUITE_P(Prefs, BothForms, ::testing::Values(kPlain, kObscured),
                         [](const auto& info) { return std::string(info.param.name); });

// Test names (and the parameter shown beside them in listings and in ctest) stay
// short, printable and the same from build to build.
TEST(PrefsTestNames, ParametersPrintAsPlainWords) {
    // The registry covers the whole test binary, so parameterised suites linked in from elsewhere
    // are held to the same rule.
    const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
    int checked = 0;
    for (int i = 0; i < all.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *all.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo& t = *suite.GetTestInfo(j);
            // value_param() is null for a test that takes no parameter.
            if (!t.value_param()) continue;
            const std::string param = t.value_param();
            SCOPED_TRACE(std::string(suite.name()) + "." + t.name());
            // The message is cut to 80 characters, so a parameter printed as a long byte dump does
            // not flood the output.
            EXPECT_LE(param.size(), 40u) << param.substr(0, 80);
            EXPECT_EQ(param.find_first_of("<>"), std::string::npos) << param.substr(0, 80);
            // Rejects spaces and control characters as well as non-ASCII bytes. A byte above 127
            // is negative where char is signed and fails the first comparison; where char is
            // unsigned it fails the second.
            EXPECT_TRUE(std::all_of(param.begin(), param.end(), [](char c) { return c > ' ' && c < 127; }))
                << param.substr(0, 80);
            ++checked;
        }
    }
    // Without this the test would pass when the loops found no parameterised test to look at.
    EXPECT_GT(checked, 0);
}

// Writes edge values of each type, then reads them back twice: once in the session that wrote them
// and once after a reopen, when they have to come from disk.
TEST_P(BothForms, ValuesRoundTripAcrossReopen) {
    const Form& f = GetParam();
    const std::vector<int> ints = {0, 1, -1, INT_MAX, INT_MIN, 1234567};
    // Includes negative zero, the smallest denormal and infinity, which a detour through decimal
    // text or a range check could easily lose.
    const std::vector<float> floats = {0.0f, -0.0f, 1.5f, -3.25f, 0.1f, FLT_MAX, FLT_MIN, FLT_TRUE_MIN,
                                       std::numeric_limits<float>::infinity()};
    // The explicit length 3 keeps the NUL inside the string; a plain literal would end at "a".
    const std::vector<std::string> strings = {"", "plain ascii", "骑士爬上城堡塔", std::string("a\0b", 3),
                                              std::string(10000, 'x')};
    for (size_t i = 0; i < ints.size(); ++i) ASSERT_TRUE(f.SetInt("i" + std::to_string(i), ints[i]).ok());
    for (size_t i = 0; i < floats.size(); ++i) ASSERT_TRUE(f.SetFloat("f" + std::to_string(i), floats[i]).ok());
    for (size_t i = 0; i < strings.size(); ++i) ASSERT_TRUE(f.SetString("s" + std::to_string(i), strings[i]).ok());
    ASSERT_TRUE(f.SetBool("yes", true).ok());
    ASSERT_TRUE(f.SetBool("no", false).ok());
    // Kept out of the list above because NaN compares unequal to itself and would fail EXPECT_EQ
    // even when stored correctly.
    ASSERT_TRUE(f.SetFloat("nan", std::numeric_limits<float>::quiet_NaN()).ok());

    // Pass 0 reads before the Reopen at the bottom of the loop, pass 1 after it.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same session" : "after reopen");
        // The default 77 is not among the stored values, so a missing key cannot pass for a stored
        // one.
        for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(f.GetInt("i" + std::to_string(i), 77), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i) {
            float got = f.GetFloat("f" + std::to_string(i), 77);
            EXPECT_EQ(got, floats[i]) << i;
            // -0.0f == 0.0f is true, so the comparison above cannot tell whether the sign was
            // kept.
            EXPECT_EQ(std::signbit(got), std::signbit(floats[i])) << i;
        }
        for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(f.GetString("s" + std::to_string(i), "?"), strings[i]);
        // Each bool is read with the opposite default, so an answer that came from the default
        // would fail.
        EXPECT_TRUE(f.GetBool("yes", false));
        EXPECT_FALSE(f.GetBool("no", true));
        EXPECT_TRUE(std::isnan(f.GetFloat("nan", 0)));
        Reopen();
    }
}

// One key holds one value: the second write replaces the first, even when the type changes.
TEST_P(BothForms, OverwriteKeepsOnlyTheLastValue) {
    const Form& f = GetParam();
    ASSERT_TRUE(f.SetInt("Coin", 10).ok());
    ASSERT_TRUE(f.SetInt("Coin", 25).ok());
    EXPECT_EQ(f.GetInt("Coin", 0), 25);
    // A write of another type replaces the value and its type.
    ASSERT_TRUE(f.SetString("Coin", "many").ok());
    // The int 25 must not linger beside the new string, so the read gives the caller's -1.
    EXPECT_EQ(f.GetInt("Coin", -1), -1);
    EXPECT_EQ(f.GetString("Coin", ""), "many");
}

// Stores one key per type and reads each through other getters. There is no conversion between
// types: a mismatch gives the caller's default, just as a missing key does.
TEST_P(BothForms, AReadOfAnotherTypeIsTheDefault) {
    const Form& f = GetParam();
    // The text would parse as the number 5, so the -7 expected below shows that strings are not
    // converted.
    ASSERT_TRUE(f.SetString("s", "5").ok());
    ASSERT_TRUE(f.SetInt("i", 1).ok());
    ASSERT_TRUE(f.SetBool("b", true).ok());
    ASSERT_TRUE(f.SetFloat("f", 2.0f).ok());

    EXPECT_EQ(f.GetInt("s", -7), -7);
    EXPECT_EQ(f.GetFloat("s", -7.0f), -7.0f);
    EXPECT_EQ(f.GetString("i", "def"), "def");
    // The stored int is 1, which would convert to true; false is therefore the default coming
    // back.
    EXPECT_FALSE(f.GetBool("i", false));
    EXPECT_EQ(f.GetFloat("i", -7.0f), -7.0f);
    // A bool is not readable as an int either: a conversion would give 1 here instead of -7.
    EXPECT_EQ(f.GetInt("b", -7), -7);
    EXPECT_EQ(f.GetInt("f", -7), -7);
    EXPECT_EQ(f.GetString("missing", "def"), "def");
    EXPECT_EQ(f.GetInt("missing", 3), 3);
    // Each still reads as its own type.
    EXPECT_EQ(f.GetString("s", ""), "5");
    EXPECT_TRUE(f.GetBool("b", false));
}

// Follows keys from absent to present to deleted, then checks after a reopen that the deletion
// reached the disk.
TEST_P(BothForms, HasKeyDeleteKeyAndDeleteAll) {
    const Form& f = GetParam();
    EXPECT_FALSE(f.HasKey("a"));
    ASSERT_TRUE(f.SetInt("a", 1).ok());
    ASSERT_TRUE(f.SetString("b", "x").ok());
    // The empty string is an ordinary key: it can be written, found, read and removed by DeleteAll
    // like the others.
    ASSERT_TRUE(f.SetString("", "empty key").ok());
    EXPECT_TRUE(f.HasKey("a"));
    EXPECT_TRUE(f.HasKey(""));
    EXPECT_EQ(f.GetString("", "?"), "empty key");

    ASSERT_TRUE(f.DeleteKey("a").ok());
    EXPECT_FALSE(f.HasKey("a"));
    EXPECT_EQ(f.GetInt("a", 9), 9);
    EXPECT_TRUE(f.HasKey("b"));
    // Deleting a key that does not exist is a success, so callers need not test HasKey first.
    EXPECT_TRUE(f.DeleteKey("never-there").ok());

    ASSERT_TRUE(f.DeleteAll().ok());
    EXPECT_FALSE(f.HasKey("b"));
    EXPECT_FALSE(f.HasKey(""));
    Reopen();
    EXPECT_FALSE(f.HasKey("b"));
}

// Keys are outside input: quotes and SQL must be just bytes.
TEST_P(BothForms, KeysAreDataNotSql) {
    const Form& f = GetParam();
    // Pasted between quotes into a statement, this key would end the literal and drop the table of
    // plain values. Bound as a parameter it is just an odd name.
    const std::string nasty = "x'); DROP TABLE plain; --";
    ASSERT_TRUE(f.SetString(nasty, "v").ok());
    ASSERT_TRUE(f.SetInt("TAX_0", 3).ok());
    EXPECT_EQ(f.GetString(nasty, ""), "v");
    EXPECT_EQ(f.GetInt("TAX_0", 0), 3);
    // In SQL LIKE, % matches any run of characters, so a pattern lookup would find TAX_0 here.
    // Keys have to be compared for equality.
    EXPECT_FALSE(f.HasKey("TAX_%"));
    EXPECT_FALSE(f.HasKey("tax_0"));  // keys are case-sensitive
}

// The same key may live in both forms. DeleteAll on one leaves the other alone, and the plain form
// does not look into the obscured one.
TEST_F(StoreTest, FormsAreSeparateNamespaces) {
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 5).ok());
    ASSERT_TRUE(PlayerPrefs::SetString("savelog", "log").ok());
    EXPECT_FALSE(PlayerPrefs::HasKey("Stage"));

    ASSERT_TRUE(PlayerPrefs::DeleteAll().ok());
    // 5 is the stored value; 1 would mean that clearing the plain form had cleared this one too.
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 5);
    ASSERT_TRUE(PlayerPrefs::SetString("savelog", "log").ok());
    ASSERT_TRUE(ObscuredPrefs::DeleteAll().ok());
    EXPECT_EQ(PlayerPrefs::GetString("savelog", ""), "log");
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 1);
}

// ---- transactions ----------------------------------------------------------------

TEST_F(StoreTest, TransactionIsOneCommitThatNobodySeesBefore) {
    // Later counts are compared with this start value, so the test does not depend on commits made
    // before it.
    const uint64_t before = Prefs::CommitCount();
    {
        // Until this object commits or leaves its scope, writes through both forms belong to one
        // database transaction.
        Prefs::Transaction tx;
        ASSERT_TRUE(PlayerPrefs::SetInt("a", 1).ok());
        ASSERT_TRUE(ObscuredPrefs::SetInt("b", 2).ok());
        ASSERT_TRUE(PlayerPrefs::SetString("c", "x").ok());
        EXPECT_EQ(PlayerPrefs::GetInt("a", 0), 1);  // this process reads its own writes
        // RawDb is a connection of its own and sees committed data only. In WAL mode it can read
        // while the store's write transaction is still open.
        EXPECT_EQ(RawDb(Db()).Query("SELECT value FROM plain WHERE key = 'a'"), std::nullopt);
        EXPECT_EQ(Prefs::CommitCount(), before);
        ASSERT_TRUE(tx.Commit().ok());
        EXPECT_FALSE(tx.Commit().ok());  // once only
    }
    // Three writes in two forms count as one commit; the refused second Commit adds nothing.
    EXPECT_EQ(Prefs::CommitCount(), before + 1);
    EXPECT_EQ(RawDb(Db()).Query("SELECT value FROM plain WHERE key = 'a'"), "1");
    Reopen();
    EXPECT_EQ(ObscuredPrefs::GetInt("b", 0), 2);
    // Plain writes outside a transaction are a commit each; reads none.
    const uint64_t mid = Prefs::CommitCount();
    ASSERT_TRUE(PlayerPrefs::SetInt("a", 3).ok());
    EXPECT_EQ(PlayerPrefs::GetInt("a", 0), 3);
    EXPECT_EQ(ObscuredPrefs::GetInt("b", 0), 2);
    // One write and two reads since mid, so the count rises by exactly one.
    EXPECT_EQ(Prefs::CommitCount(), mid + 1);
}

// Every way a transaction can end: its writes ("a" plain, "b" obscured) land only
// when the outermost Commit succeeds.
TEST_F(StoreTest, TransactionsLandWholeOrNotAtAll) {
    // Runs inside whichever transaction the case has opened. EXPECT is used because an ASSERT
    // would leave just this lambda, not the test.
    auto write = [] {
        EXPECT_TRUE(PlayerPrefs::SetInt("a", 1).ok());
        EXPECT_TRUE(ObscuredPrefs::SetInt("b", 2).ok());
    };
    struct Case {
        const char* name;
        std::function<Status()> run;  // the outermost Commit's result, if it ran
        // Whether "a" and "b" must be in the store afterwards; it is also the expected ok() of the
        // returned Status.
        bool lands;
        // Number of Error lines logged while the case runs and is checked.
        size_t errors;
    };
    const Case cases[] = {
        {"committed", [&]() { Prefs::Transaction tx; write(); return tx.Commit(); }, true, 0},
        {"left without Commit",
         [&]() {
             // The destructor finds no Commit and rolls back. The lambda returns a failure of its
             // own, so the shared check of st.ok() against lands holds here as well.
             Prefs::Transaction tx;
             write();
             return Status::Fail("no Commit");
         },
         false, 0},
        {"nested, both committed",
         [&]() {
             Prefs::Transaction outer;
             {
                 // A nested transaction joins the outer one instead of starting its own.
                 Prefs::Transaction inner;
                 write();
                 EXPECT_TRUE(inner.Commit().ok());
             }
             // The inner Commit succeeded, yet another connection still sees nothing: the data
             // lands with the outer Commit.
             EXPECT_EQ(RawDb(Db()).Query("SELECT value FROM plain WHERE key = 'a'"), std::nullopt);
             return outer.Commit();
         },
         true, 0},
        {"inner left without Commit",
         [&]() {
             // Leaving the inner scope without Commit dooms the whole transaction, so the outer
             // Commit fails and logs the single error expected.
             Prefs::Transaction outer;
             { Prefs::Transaction inner; write(); }
             return outer.Commit();
         },
         false, 1},
        {"a write inside fails",
         [&]() {
             // Makes any insert of key "c" fail inside SQLite, as a full disk might. It is created
             // before the transaction opens, because SQLite admits one writer at a time and this
             // is another connection.
             RawDb(Db()).Exec("CREATE TRIGGER no_c BEFORE INSERT ON plain WHEN NEW.key = 'c' "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
             Prefs::Transaction tx;
             write();
             // The first failure marks the transaction as failed. The two calls below and the
             // Commit are then refused as well, which makes the four errors expected.
             EXPECT_FALSE(PlayerPrefs::SetInt("c", 3).ok());
             // Nothing after a failure may land, in either form.
             EXPECT_FALSE(PlayerPrefs::SetInt("d", 4).ok());
             EXPECT_FALSE(ObscuredPrefs::DeleteKey("b").ok());
             Status st = tx.Commit();
             // Changing the schema needs the write lock, so the trigger is dropped after the
             // Commit attempt, with its result already held in st.
             RawDb(Db()).Exec("DROP TRIGGER no_c");
             return st;
         },
         false, 4},
        {"store closed inside",
         [&]() {
             Prefs::Transaction tx;
             write();
             // Closing in the middle of a transaction discards its writes. While tx exists the
             // store stays closed: the write, the explicit Open and the Commit below each fail,
             // giving three errors.
             Prefs::Close();
             EXPECT_FALSE(PlayerPrefs::SetInt("d", 4).ok());  // no silent reopen
             EXPECT_FALSE(Prefs::Open(m_dir).ok());
             return tx.Commit();
         },
         false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the error counts do not add up across cases.
        LogCapture log;
        Status st = c.run();
        EXPECT_EQ(st.ok(), c.lands) << st.error();
        // Needed after the case that closes the store; HasKey below has to ask an open store.
        if (!Prefs::IsOpen()) {
            ASSERT_TRUE(Prefs::Open(m_dir).ok());
        }
        EXPECT_EQ(PlayerPrefs::HasKey("a"), c.lands);
        EXPECT_EQ(ObscuredPrefs::HasKey("b"), c.lands);
        // "d" is written only after something has gone wrong, so it must not be there in any case.
        EXPECT_FALSE(PlayerPrefs::HasKey("d"));
        EXPECT_THAT(log.At(LogLevel::Error), SizeIs(c.errors));
        // The store works as before afterwards.
        ASSERT_TRUE(PlayerPrefs::SetInt("after", 1).ok());
        // Empties both forms, so the next case does not find "a" or "b" from this one.
        ASSERT_TRUE(PlayerPrefs::DeleteAll().ok());
        ASSERT_TRUE(ObscuredPrefs::DeleteAll().ok());
    }
}

// A read that moves a plain value into the obscured form joins the transaction
// it happens in, and is undone with it.
TEST_F(StoreTest, FallbackMoveInsideAnAbandonedTransactionIsUndone) {
    // The value starts in the plain form alone, so the obscured read below has to fall back to it.
    ASSERT_TRUE(PlayerPrefs::SetInt("Stage", 7).ok());
    {
        Prefs::Transaction tx;
        // This read writes: it adds the value to the obscured form and removes the plain one, both
        // inside tx.
        EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 7);
        EXPECT_FALSE(PlayerPrefs::HasKey("Stage"));
    }
    // The rollback put the plain row back.
    EXPECT_EQ(PlayerPrefs::GetInt("Stage", 0), 7);
    // The table is counted directly, since an obscured read would fall back to the plain value and
    // move it again.
    EXPECT_EQ(RawDb(Db()).Query("SELECT count(*) FROM obscured"), "0");
}

// Log lines raised inside a transaction reach listeners at its end, so a listener
// that saves them (the crash reporter) is not rolled back with the caller.
TEST_F(StoreTest, LogLinesInsideATransactionWaitForItsEnd) {
    ASSERT_TRUE(ObscuredPrefs::SetInt("Coin", 1).ok());
    // Forty bytes of 'z' are not a value the store sealed, so the next read of "Coin" fails to
    // open it and warns. In ExecBlob, ?1 is the blob and ?2 the key.
    RawDb(Db()).ExecBlob("UPDATE obscured SET value = ?1 WHERE key = ?2", std::string(40, 'z'), "Coin");
    int heard = 0;
    int id = Log::Subscribe([&](const LogMessage& m) {
        // Ordinary lines are skipped, so heard counts just warnings and worse.
        if (m.level == LogLevel::Log) return;
        ++heard;
        (void)PlayerPrefs::SetString("savelog", m.message);
    });
    {
        Prefs::Transaction tx;
        EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), 0);  // warns
        // The warning has been raised but is held back: a listener writing now would have its row
        // rolled back together with tx.
        EXPECT_EQ(heard, 0);
    }
    // Must come after the scope above, because the held line is delivered when the transaction
    // ends. Unsubscribing inside the scope would miss it.
    Log::Unsubscribe(id);
    EXPECT_EQ(heard, 1);
    // The row written by the listener survived although the transaction was abandoned.
    EXPECT_THAT(PlayerPrefs::GetString("savelog", ""), HasSubstr("\"Coin\""));
}

// Another thread's write waits for the transaction and is not part of it.
TEST_F(StoreTest, OtherThreadsWaitForATransaction) {
    // Set by the other thread once its write has returned; atomic because this thread reads it
    // meanwhile.
    std::atomic<bool> done{false};
    std::thread other;
    {
        Prefs::Transaction tx;
        ASSERT_TRUE(PlayerPrefs::SetInt("mine", 1).ok());
        // Started while tx is open, so its SetInt has to wait for tx to end.
        other = std::thread([&] {
            EXPECT_TRUE(PlayerPrefs::SetInt("theirs", 2).ok());
            done = true;
        });
        // Leaves time for the write to slip through if nothing held it back. A slow machine cannot
        // cause a false failure, since a thread that has not run yet leaves done false too.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(done.load());
    }  // abandoned
    // Joining inside the scope would deadlock: the thread waits for the transaction and the
    // transaction would wait for the thread.
    other.join();
    // This thread's write was rolled back while the other's stayed, so the two were not merged
    // into one transaction.
    EXPECT_FALSE(PlayerPrefs::HasKey("mine"));
    EXPECT_EQ(PlayerPrefs::GetInt("theirs", 0), 2);
}

// ---- the fallback from obscured to plain -------------------------------------

TEST_F(StoreTest, ObscuredReadMovesAPlainValueOnce) {
    // One plain value of each type, since each typed getter has to do the move.
    ASSERT_TRUE(PlayerPrefs::SetInt("Stage", 7).ok());
    ASSERT_TRUE(PlayerPrefs::SetFloat("Vol", 0.5f).ok());
    ASSERT_TRUE(PlayerPrefs::SetString("Name", "骑士").ok());
    ASSERT_TRUE(PlayerPrefs::SetBool("IsRated", true).ok());

    EXPECT_TRUE(ObscuredPrefs::HasKey("Stage"));  // a read would find it
    EXPECT_TRUE(PlayerPrefs::HasKey("Stage"));    // HasKey alone moves nothing

    // An obscured read that finds no value of its own takes the plain one of the same type, stores
    // it in the obscured form and deletes the plain row.
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 7);
    EXPECT_EQ(ObscuredPrefs::GetFloat("Vol", 1), 0.5f);
    EXPECT_EQ(ObscuredPrefs::GetString("Name", ""), "骑士");
    EXPECT_TRUE(ObscuredPrefs::GetBool("IsRated", false));
    // HasKey of the obscured form also looks at plain values, so the two checks together are what
    // prove that the value now lives in the obscured form.
    for (const char* k : {"Stage", "Vol", "Name", "IsRated"}) {
        EXPECT_FALSE(PlayerPrefs::HasKey(k)) << k;
        EXPECT_TRUE(ObscuredPrefs::HasKey(k)) << k;
    }

    // The moved value is the obscured form's own now: a new plain value under the
    // same name does not replace it, and it survives a reopen.
    ASSERT_TRUE(PlayerPrefs::SetInt("Stage", 99).ok());
    Reopen();
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("Stage", 0), 99);
    // Queries the table itself, because HasKey would answer yes for the new plain value alone.
    EXPECT_THAT(RawDb(Db()).Query("SELECT value FROM obscured WHERE key = ?1", "Stage"), ::testing::Ne(std::nullopt));
}

// The stored type is checked before anything moves. If a mismatched read consumed the plain value,
// the text "12" would be lost.
TEST_F(StoreTest, FallbackOfAnotherTypeMovesNothing) {
    ASSERT_TRUE(PlayerPrefs::SetString("Coin", "12").ok());
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), 0);
    EXPECT_EQ(PlayerPrefs::GetString("Coin", ""), "12");
    // The right type still moves it later.
    EXPECT_EQ(ObscuredPrefs::GetString("Coin", ""), "12");
    EXPECT_FALSE(PlayerPrefs::HasKey("Coin"));
}

TEST_F(StoreTest, ObscuredDeleteKeyAlsoRemovesThePlainValue) {
    // Stores 0 but reads with default 1 below, so a plain value that had been left behind would
    // show up as 0.
    ASSERT_TRUE(PlayerPrefs::SetInt("Toggle_Sound", 0).ok());
    // If only the obscured form were cleared, the next obscured read would fall back to the plain
    // row and bring the deleted value back.
    ASSERT_TRUE(ObscuredPrefs::DeleteKey("Toggle_Sound").ok());
    EXPECT_FALSE(ObscuredPrefs::HasKey("Toggle_Sound"));
    EXPECT_EQ(ObscuredPrefs::GetInt("Toggle_Sound", 1), 1);
}

// ---- what is on disk -----------------------------------------------------------

TEST_F(StoreTest, ObscuredValuesAreNotInTheClearAndEachWriteIsFresh) {
    // Long and distinctive, so finding it in the raw bytes could not be chance.
    const std::string secret = "SECRET-COIN-BALANCE-123456";
    ASSERT_TRUE(ObscuredPrefs::SetString("Coin", secret).ok());
    RawDb raw(Db());
    // Reads the stored bytes through a second connection, bypassing the code that would unseal
    // them.
    auto first = raw.Query("SELECT value FROM obscured WHERE key = ?1", "Coin");
    ASSERT_TRUE(first);
    // The same value under the same key, so any difference between the two blobs comes from the
    // write itself.
    ASSERT_TRUE(ObscuredPrefs::SetString("Coin", secret).ok());
    auto second = raw.Query("SELECT value FROM obscured WHERE key = ?1", "Coin");
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);  // a fresh nonce each write
    EXPECT_EQ(first->find(secret), std::string::npos);

    Prefs::Close();  // checkpoints the WAL into the main file
    // Searches the whole file and not just the row, so a copy left in any other page would be
    // found too.
    EXPECT_EQ(ReadAll(Db()).find(secret), std::string::npos);
}

// Opening the store creates the key file: 32 bytes, readable and writable by its owner alone.
// Later opens must reuse it, since values sealed with one key do not open with another.
TEST_F(StoreTest, KeyFileIsPrivateAndStable) {
    struct stat st {};
    ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    const std::string key = ReadAll(KeyFile());
    ASSERT_TRUE(ObscuredPrefs::SetInt("Coin", 3).ok());
    Reopen();
    EXPECT_EQ(ReadAll(KeyFile()), key);
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), 3);
}

TEST_F(StoreTest, OpenCreatesAMissingDataFolder) {
    Prefs::Close();
    // Two levels are missing, so creating just the last folder would not be enough.
    fs::path nested = m_dir / "a" / "b";
    ASSERT_TRUE(Prefs::Open(nested).ok());
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 2).ok());
    EXPECT_TRUE(fs::exists(nested / "prefs.sqlite"));
    EXPECT_TRUE(fs::exists(nested / "prefs.key"));
    // WAL mode is recorded in the database file, so a separate connection reports it as well.
    EXPECT_EQ(RawDb(nested / "prefs.sqlite").Query("PRAGMA journal_mode"), "wal");
}

TEST_F(StoreTest, FirstUseOpensTheDataFolder) {
    Prefs::Close();
    fs::path other = m_dir / "default-data";
    // Only names the folder; the check below shows that the store is still closed afterwards.
    Paths::SetDataDir(other);
    EXPECT_FALSE(Prefs::IsOpen());
    // The first call that needs the store opens it in the folder set above.
    ASSERT_TRUE(PlayerPrefs::SetInt("x", 1).ok());
    EXPECT_TRUE(Prefs::IsOpen());
    EXPECT_TRUE(fs::exists(other / "prefs.sqlite"));
}

TEST_F(StoreTest, AFolderThatCannotHoldTheStoreFailsCleanly) {
    Prefs::Close();
    // A regular file stands where the folder should be, so nothing can be created beneath it.
    fs::path notDir = m_dir / "file";
    WriteAll(notDir, "x");
    LogCapture log;
    Status st = Prefs::Open(notDir);
    ASSERT_FALSE(st.ok());
    // The error names the path, so the user can tell which folder was meant.
    EXPECT_THAT(st.error(), HasSubstr(notDir.string()));
    EXPECT_FALSE(Prefs::IsOpen());
    // Reads are defaults, writes fail and say so; the explicit folder is not
    // swapped for the default one behind the caller's back.
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 1);
    Status w = PlayerPrefs::SetInt("Stage", 2);
    EXPECT_FALSE(w.ok());
    // A refused write names its key in the returned Status.
    EXPECT_THAT(w.error(), HasSubstr("\"Stage\""));
    EXPECT_FALSE(Prefs::IsOpen());
    // One line covers the failed Open, the read and the refused write together, so later calls do
    // not repeat the error.
    EXPECT_THAT(log.At(LogLevel::Error), SizeIs(1));
    EXPECT_EQ(ReadAll(notDir), "x");
}

// A data folder the store cannot use: Open says which folder and why, and
// leaves nothing behind (main reports it and exits).
struct UnusableFolder {
    const char* name;
    // Builds the situation below tmp and returns the path to hand to Prefs::Open, which need not
    // exist.
    std::function<fs::path(const fs::path& tmp)> make;  // returns the folder to open
    // Part of the system's own error text that the message must include.
    const char* reason;
};

// Expects the store to be closed on entry. A failed ASSERT returns from this helper alone, so the
// caller's loop still tries the remaining cases.
void ExpectOpenFailsCleanly(const fs::path& tmp, const UnusableFolder& c) {
    SCOPED_TRACE(c.name);
    // Runs before the first listing, so files made by the case itself do not count as leftovers.
    const fs::path dir = c.make(tmp);
    auto listing = [&] {
        std::set<fs::path> all;
        // Walks tmp and not just dir, so something created beside the folder is noticed too. The
        // set makes the comparison independent of the order in which entries are returned.
        for (const auto& e : fs::recursive_directory_iterator(tmp)) all.insert(e.path());
        return all;
    };
    const std::set<fs::path> before = listing();
    LogCapture log;
    Status st = Prefs::Open(dir);
    ASSERT_FALSE(st.ok());
    EXPECT_THAT(st.error(), HasSubstr(dir.string()));
    EXPECT_THAT(st.error(), HasSubstr(c.reason));
    EXPECT_FALSE(Prefs::IsOpen());
    // After an explicit Open has failed, a write must fail too and not open some other folder.
    EXPECT_FALSE(ObscuredPrefs::SetInt("Stage", 1).ok());
    EXPECT_EQ(listing(), before);  // nothing created, nothing moved aside
    std::error_code ec;            // lets TearDown remove it
    // The overload with an error code is used because dir may not exist or may be a link loop; the
    // failure is ignored.
    fs::permissions(dir, fs::perms::owner_all, ec);
}

TEST_F(StoreTest, AnUnusableDataFolderIsReportedWithItsReason) {
    Prefs::Close();
    const UnusableFolder cases[] = {
        {"folder is a file",
         [](const fs::path& tmp) {
             WriteAll(tmp / "file", "x");
             return tmp / "file";
         },
         "Not a directory"},
        {"parent is a file",
         [](const fs::path& tmp) {
             // The name differs from the one in the case before, because all cases share one
             // folder.
             WriteAll(tmp / "file2", "x");
             return tmp / "file2" / "parrox";
         },
         "Not a directory"},
        {"name too long", [](const fs::path& tmp) { return tmp / std::string(300, 'n'); }, "File name too long"},
        {"symlink loop",
         [](const fs::path& tmp) {
             // The link points at itself, so resolving it runs into the system's limit on links
             // followed.
             fs::create_symlink(tmp / "loop", tmp / "loop");
             return tmp / "loop";
         },
         "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) ExpectOpenFailsCleanly(m_dir, c);
}

// What Open did in a child process run as an ordinary user (root writes through
// permission bits, and the tests run as root in CI). Empty when there is no user
// to become.
struct OpenOutcome {
    // The child sends the three flags as digits ahead of the error text.
    bool ok = false;
    bool open = false;
    bool writeFailed = false;
    std::string error;
};

// Forks, gives up root in the child alone, opens the store there and sends the result back through
// a pipe. The parent keeps its rights. The caller closes the store first, because an SQLite
// connection must not be carried across a fork.
std::optional<OpenOutcome> OpenAsOrdinaryUser(const fs::path& dir) {
    const struct passwd* nobody = ::getpwnam("nobody");
    // Root needs an account to switch to; an ordinary user just stays who they are.
    if (::geteuid() == 0 && !nobody) return std::nullopt;
    const uid_t uid = nobody ? nobody->pw_uid : 0;
    const gid_t gid = nobody ? nobody->pw_gid : 0;
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::close(out[0]);
        // The order matters: once setuid has given up root, changing the groups or the gid would
        // be refused. Exit code 2 tells the parent that the switch failed, as opposed to the
        // store.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(2);
        Status st = Prefs::Open(dir);
        const bool open = Prefs::IsOpen();
        const bool writeFailed = !ObscuredPrefs::SetInt("Stage", 1).ok();
        // A failed open followed by a refused write gives "001" and then the error text.
        std::string msg = std::string(st.ok() ? "1" : "0") + (open ? "1" : "0") + (writeFailed ? "1" : "0") + st.error();
        // write() may take fewer bytes than asked for, so the loop continues from what has been
        // sent.
        for (size_t put = 0; put < msg.size();) {
            ssize_t n = ::write(out[1], msg.data() + put, msg.size() - put);
            if (n <= 0) ::_exit(3);
            put += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string msg;
    char buf[512];
    // Reads until end of file, which arrives only because the parent has closed its own copy of
    // the write end. Reading comes before waitpid, so a child with a long message cannot block on
    // a full pipe.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) msg.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that was killed, could not switch user or sent fewer than the three flags has no
    // outcome to report.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2 || msg.size() < 3) return std::nullopt;
    // For "001" plus a text this gives ok false, open false, writeFailed true and the text as
    // error.
    return OpenOutcome{msg[0] == '1', msg[1] == '1', msg[2] == '1', msg.substr(3)};
}

TEST_F(StoreTest, AReadOnlyDataFolderIsReportedWithItsReason) {
    Prefs::Close();
    const bool root = ::geteuid() == 0;
    const struct passwd* nobody = ::getpwnam("nobody");
    if (root && !nobody) GTEST_SKIP() << "running as root with no ordinary user to become";
    // The ordinary user owns the folders, as the player owns the data folder.
    auto handOver = [&](const fs::path& dir) {
        if (!root) return;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            ASSERT_EQ(::lchown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0) << e.path();
        ASSERT_EQ(::lchown(dir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    };
    // The child's user must be able to pass through m_dir to reach the folder below it; execute
    // permission is enough for that.
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);

    struct Case {
        const char* name;
        // With a store present, Open meets existing files it may not add to; without one, it
        // cannot create them.
        bool withStore;
    };
    for (const Case& c : {Case{"empty read-only folder", false}, Case{"read-only folder holding a store", true}}) {
        SCOPED_TRACE(c.name);
        const fs::path dir = m_dir / (c.withStore ? "ro-store" : "ro");
        if (c.withStore) {
            ASSERT_TRUE(Prefs::Open(dir).ok());
            ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 6).ok());
            // Closed before the folder changes owner and mode, so this process holds no connection
            // to it when the child opens it.
            Prefs::Close();
        } else {
            fs::create_directory(dir);
        }
        handOver(dir);
        // The folder can still be listed and entered, but nothing can be created, renamed or
        // removed in it. This comes after the store has been put in place.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        std::set<fs::path> before;
        // Taken over all of m_dir, so a file moved or created next to dir shows up as well.
        for (const auto& e : fs::recursive_directory_iterator(m_dir)) before.insert(e.path());

        std::optional<OpenOutcome> got = OpenAsOrdinaryUser(dir);
        if (!got) GTEST_SKIP() << "cannot become an ordinary user here";
        EXPECT_FALSE(got->ok);
        EXPECT_FALSE(got->open);
        EXPECT_TRUE(got->writeFailed);
        EXPECT_THAT(got->error, HasSubstr(dir.string()));
        EXPECT_THAT(got->error, HasSubstr("Permission denied"));

        std::set<fs::path> after;
        for (const auto& e : fs::recursive_directory_iterator(m_dir)) after.insert(e.path());
        EXPECT_EQ(after, before);  // nothing created, nothing moved aside
        // Gives write permission back, which both the reopen below and the removal of the folder
        // need.
        fs::permissions(dir, fs::perms::owner_all);
        if (c.withStore) {
            ASSERT_TRUE(Prefs::Open(dir).ok());
            // The failed attempt left the existing store and its key usable.
            EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 6);
            Prefs::Close();
        }
    }
}

// A write that returned survives the process being killed right after.
TEST_F(StoreTest, WriteSurvivesKill9OfTheWriter) {
    // The child opens a connection of its own; one inherited through fork must not be used by
    // SQLite in both processes.
    Prefs::Close();
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeFd[0]);
        // The chain stops at the first failure, and ok then stays false for the transaction below.
        bool ok = Prefs::Open(m_dir).ok() && ObscuredPrefs::SetInt("Stage", 42).ok() &&
                  PlayerPrefs::SetString("savelog", "last words").ok() && ObscuredPrefs::SetInt("Coin", 1000).ok();
        {
            // A commit that does not wait for the disk still outlives the process.
            Prefs::Transaction tx(Prefs::Durability::Relaxed);
            ok = ok && PlayerPrefs::SetInt("leave_health_seconds", 1234).ok() && tx.Commit().ok();
        }
        // Sent only after every write has returned, so the kill in the parent cannot come before
        // one of them.
        char c = ok ? 'y' : 'n';
        (void)!::write(pipeFd[1], &c, 1);
        // Keeps the process alive with the store open until it is killed, so no close or exit
        // handler gets to tidy up.
        for (;;) ::pause();
    }
    ::close(pipeFd[1]);
    char c = 0;
    // Waits for the child's report. If the child died early, read returns 0 and the test stops
    // here.
    ASSERT_EQ(::read(pipeFd[0], &c, 1), 1);
    ::close(pipeFd[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Confirms that the child ended by the signal and did not exit by itself, which would weaken
    // the test.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(c, 'y');
    // Never closed: the writes live in the WAL only.
    EXPECT_TRUE(fs::exists(m_dir / "prefs.sqlite-wal"));

    // Opening replays the WAL that the killed process left behind.
    ASSERT_TRUE(Prefs::Open(m_dir).ok());
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 42);
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), 1000);
    EXPECT_EQ(PlayerPrefs::GetString("savelog", ""), "last words");
    EXPECT_EQ(PlayerPrefs::GetInt("leave_health_seconds", 0), 1234);
}

TEST_F(StoreTest, ARelaxedTransactionReturnsTheStoreToFullDurability) {
    // SQLite numbers its synchronous levels: 2 is FULL, which syncs the WAL at each commit, and 1
    // is NORMAL, which does not.
    constexpr int kFull = 2;
    ASSERT_EQ(Prefs::SynchronousLevel(), kFull);
    {
        Prefs::Transaction tx(Prefs::Durability::Relaxed);
        EXPECT_EQ(Prefs::SynchronousLevel(), 1);
        ASSERT_TRUE(PlayerPrefs::SetInt("a", 1));
        ASSERT_TRUE(tx.Commit());
    }
    // The level belongs to the connection, so it would stay lowered for later writes if Commit did
    // not put it back.
    EXPECT_EQ(Prefs::SynchronousLevel(), kFull);
    {
        Prefs::Transaction tx(Prefs::Durability::Relaxed);
        ASSERT_TRUE(PlayerPrefs::SetInt("a", 2));
    }  // rolled back
    // The rollback path has to restore the level too, not just Commit.
    EXPECT_EQ(Prefs::SynchronousLevel(), kFull);
    // The 2 written in the abandoned transaction is gone; the 1 committed earlier is still there.
    EXPECT_EQ(PlayerPrefs::GetInt("a", 0), 1);
    {
        // The outermost transaction decides: a relaxed one inside a full one waits for the disk.
        Prefs::Transaction outer;
        Prefs::Transaction inner(Prefs::Durability::Relaxed);
        // The inner request for Relaxed is ignored because the outer transaction has already fixed
        // the level.
        EXPECT_EQ(Prefs::SynchronousLevel(), kFull);
        ASSERT_TRUE(PlayerPrefs::SetInt("a", 3));
        ASSERT_TRUE(inner.Commit());
        ASSERT_TRUE(outer.Commit());
    }
    EXPECT_EQ(PlayerPrefs::GetInt("a", 0), 3);
    EXPECT_EQ(Prefs::SynchronousLevel(), kFull);
}

// Several copies of the game started at once on a fresh data folder: one key is
// made, every copy uses it, and nobody's values are set aside as keyless.
TEST_F(StoreTest, ProcessesStartingTogetherOnAFreshFolderShareOneKey) {
    // The children must not inherit an open connection through fork.
    Prefs::Close();
    constexpr int kChildren = 8;
    constexpr int kValues = 4;
    // The collision depends on timing, so it is tried several times.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Not created here: making the folder is part of what the children race for.
        const fs::path dir = m_dir / ("fresh" + std::to_string(round));
        // A starting gate: nothing is ever written to it. The children block reading it until the
        // last write end is closed.
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kChildren; ++i) {
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::alarm(30);  // a stuck child dies rather than hang the suite
                ::close(gate[1]);
                char c;
                // Returns 0 once every copy of the write end is closed, this child's own included,
                // which is why it is closed first. The loop retries when a signal interrupts the
                // read.
                while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
                }
                // The exit code tells where a child failed: 10 is Open, 20 + k is write k, 30 + k
                // is reading back value k. Code 22, for example, is the third write.
                int code = 0;
                if (Status st = Prefs::Open(dir); !st) {
                    fprintf(stderr, "child %d: %s\n", i, st.error().c_str());
                    code = 10;
                }
                for (int k = 0; code == 0 && k < kValues; ++k) {
                    // Keys and values are unique per child: child 3 with k = 2 writes 302 under
                    // "child3_2".
                    Status st = ObscuredPrefs::SetInt(fmt::format("child{}_{}", i, k), i * 100 + k);
                    if (!st) {
                        fprintf(stderr, "child %d: %s\n", i, st.error().c_str());
                        code = 20 + k;
                    }
                }
                // Reads back while other children may still be starting, so a key replaced by a
                // latecomer would show up here.
                for (int k = 0; code == 0 && k < kValues; ++k)
                    if (ObscuredPrefs::GetInt(fmt::format("child{}_{}", i, k), -1) != i * 100 + k) code = 30 + k;
                // Closed by hand, since _exit runs no destructors or exit handlers.
                Prefs::Close();
                ::_exit(code);
            }
            children.push_back(pid);
        }
        ::close(gate[0]);
        ::close(gate[1]);  // all children start now
        // Collects every child before the store is examined, so none is still writing.
        for (size_t i = 0; i < children.size(); ++i) {
            int status = 0;
            ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "child " << i << ": " << (WIFEXITED(status) ? "exit " : "signal ")
                << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        }

        ASSERT_TRUE(Prefs::Open(dir).ok());
        // Checks 8 * 4 = 32 values, each sealed by one of the children. They open here only if all
        // the children used the key now on disk.
        for (int i = 0; i < kChildren; ++i)
            for (int k = 0; k < kValues; ++k)
                EXPECT_EQ(ObscuredPrefs::GetInt(fmt::format("child{}_{}", i, k), -1), i * 100 + k) << i << "_" << k;
        Prefs::Close();
        // Such a table would mean that one process took another's values for ones without a
        // matching key.
        EXPECT_EQ(RawDb(dir / "prefs.sqlite").Query("SELECT count(*) FROM sqlite_master WHERE name LIKE 'obscured_nokey%'"),
                  "0");
        // The trailing dot leaves out prefs.key itself and matches just copies that were set
        // aside.
        EXPECT_THAT(FilesStartingWith(dir, "prefs.key."), IsEmpty());
        EXPECT_THAT(FilesStartingWith(dir, "prefs.sqlite.corrupt"), IsEmpty());
    }
}

// ---- tampering -----------------------------------------------------------------

TEST_F(StoreTest, TamperedObscuredValueReadsAsDefaultWithOneWarning) {
    ASSERT_TRUE(ObscuredPrefs::SetInt("Coin", 31337).ok());
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 12).ok());
    RawDb raw(Db());
    std::string blob = *raw.Query("SELECT value FROM obscured WHERE key = ?1", "Coin");
    // Flips a single bit in the middle of the sealed value, so its length stays right and only its
    // content is off.
    blob[blob.size() / 2] ^= 0x01;
    raw.ExecBlob("UPDATE obscured SET value = ?1 WHERE key = ?2", blob, "Coin");
    // A plain value of the same name must not slip in over the tampered one.
    ASSERT_TRUE(PlayerPrefs::SetInt("Coin", 999999).ok());

    LogCapture log;
    // The damaged row is still there, so the fallback to the plain 999999 must not happen; the
    // caller gets the default.
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", -1), -1);
    // A value that cannot be opened counts as absent, even though its row and a plain value of the
    // same name exist.
    EXPECT_FALSE(ObscuredPrefs::HasKey("Coin"));
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", -1), -1);
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 12);
    EXPECT_EQ(PlayerPrefs::GetInt("Coin", 0), 999999);

    // The two reads and the HasKey above share one warning, so a key read over and over does not
    // fill the log.
    auto warnings = log.At(LogLevel::Warning);
    ASSERT_THAT(warnings, SizeIs(1));
    EXPECT_THAT(warnings[0], HasSubstr("\"Coin\""));
    // The line names the key but reveals neither the stored value nor the plain one.
    EXPECT_THAT(warnings[0], ::testing::Not(HasSubstr("31337")));
    EXPECT_THAT(warnings[0], ::testing::Not(HasSubstr("999999")));

    // A new write repairs the entry.
    ASSERT_TRUE(ObscuredPrefs::SetInt("Coin", 5).ok());
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", -1), 5);
}

// A sealed value is tied to its key, so a large balance cannot be pasted over another entry.
TEST_F(StoreTest, ObscuredValueCopiedToAnotherKeyDoesNotRead) {
    ASSERT_TRUE(ObscuredPrefs::SetInt("Coin", 100000).ok());
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 1).ok());
    RawDb raw(Db());
    std::string rich = *raw.Query("SELECT value FROM obscured WHERE key = ?1", "Coin");
    raw.ExecBlob("UPDATE obscured SET value = ?1 WHERE key = ?2", rich, "Stage");
    raw.ExecBlob("INSERT INTO obscured (key, value) VALUES (?2, ?1)", rich, "Coin2");
    // Ten bytes are too few to be a whole sealed value, so a short blob is covered along with the
    // two copied ones.
    raw.ExecBlob("INSERT INTO obscured (key, value) VALUES (?2, ?1)", rich.substr(0, 10), "Short");

    LogCapture log;
    // Had the copy been accepted, this would read 100000.
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 1);
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin2", 0), 0);
    EXPECT_EQ(ObscuredPrefs::GetInt("Short", 0), 0);
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), 100000);
    // One warning each for Stage, Coin2 and Short; the untouched Coin adds none.
    EXPECT_THAT(log.At(LogLevel::Warning), SizeIs(3));
}

// Plain rows are not sealed, so an edit can leave anything in them. A row that does not fit the
// type asked for gives the default and is not converted.
TEST_F(StoreTest, EditedPlainRowOfTheWrongShapeReadsAsDefault) {
    ASSERT_TRUE(PlayerPrefs::SetInt("Stage", 3).ok());
    ASSERT_TRUE(PlayerPrefs::SetInt("Big", 3).ok());
    RawDb raw(Db());
    raw.Exec("UPDATE plain SET value = 'three' WHERE key = 'Stage'");
    // This is 2^32, one step outside 32 bits: cutting it down to an int would give 0, whereas the
    // default is -1.
    raw.Exec("UPDATE plain SET value = 4294967296 WHERE key = 'Big'");
    raw.Exec("INSERT INTO plain (key, type, value) VALUES ('Odd', 42, 1)");
    EXPECT_EQ(PlayerPrefs::GetInt("Stage", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("Big", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("Odd", -1), -1);
    // HasKey asks whether the row exists, not whether a getter can make sense of it.
    EXPECT_TRUE(PlayerPrefs::HasKey("Odd"));
}

// The crash reporter keeps logged errors in the plain store: a log line raised
// from inside the store must be able to write back into it.
TEST_F(StoreTest, LogListenerMayWriteToTheStore) {
    // As in the transaction test further up, but here the read is a single call with no
    // transaction around it.
    ASSERT_TRUE(ObscuredPrefs::SetInt("Coin", 1).ok());
    RawDb(Db()).ExecBlob("UPDATE obscured SET value = ?1 WHERE key = ?2", std::string(40, 'z'), "Coin");
    // The listener calls back into the store because of a line the store itself raised. If the
    // store held a non-recursive lock while notifying, this would hang.
    int id = Log::Subscribe([](const LogMessage& m) {
        if (m.level != LogLevel::Log) (void)PlayerPrefs::SetString("savelog", m.message);
    });
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), 0);
    Log::Unsubscribe(id);
    EXPECT_THAT(PlayerPrefs::GetString("savelog", ""), HasSubstr("\"Coin\""));
}

// ---- damaged files ---------------------------------------------------------------

TEST_F(StoreTest, CorruptDatabaseIsMovedAsideAndDefaultsServed) {
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 9).ok());
    // Closed first, so the garbage written below is not mixed with a live connection's own writes.
    Prefs::Close();
    // The content has no SQLite header, so it cannot be read as a database.
    const std::string garbage(5000, '\x5a');
    WriteAll(Db(), garbage);
    // The old WAL has to move away with its database; otherwise it would lie beside the fresh one
    // under the name SQLite looks for.
    WriteAll(m_dir / "prefs.sqlite-wal", "old wal");
    FixClock(1700000000);  // 2023-11-14 22:13:20 UTC

    LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_dir).ok());
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 1);
    auto errors = log.At(LogLevel::Error);
    // The loss is reported once, with the path of the damaged file.
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], HasSubstr(Db().string()));

    const fs::path aside = m_dir / "prefs.sqlite.corrupt-20231114T221320Z";
    // The damaged file is kept byte for byte under a name stamped with the time of the move.
    EXPECT_EQ(ReadAll(aside), garbage);
    EXPECT_EQ(ReadAll(fs::path(aside.string() + "-wal")), "old wal");

    // The fresh database works and lasts.
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 2).ok());
    Reopen();
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 2);

    // A second corruption in the same second never overwrites the first.
    Prefs::Close();
    // The clock is still fixed, so this file gets the same time stamp and a "-2" is added to keep
    // the names apart.
    WriteAll(Db(), "second garbage file, long enough to be a header............................");
    ASSERT_TRUE(Prefs::Open(m_dir).ok());
    EXPECT_EQ(ReadAll(aside), garbage);
    auto kept = FilesStartingWith(m_dir, "prefs.sqlite.corrupt-");
    EXPECT_THAT(kept, SizeIs(3));  // first, its -wal, second
    EXPECT_EQ(ReadAll(m_dir / "prefs.sqlite.corrupt-20231114T221320Z-2"),
              "second garbage file, long enough to be a header............................");
}

// A readable SQLite file with the wrong columns is treated like a damaged one: moved aside whole,
// not altered or dropped.
TEST_F(StoreTest, DatabaseOfAnotherShapeIsMovedAside) {
    Prefs::Close();
    fs::remove(Db());
    {
        // The table has the expected name but lacks the key, type and value columns. The scope
        // closes this connection before the store opens the file.
        RawDb raw(Db());
        raw.Exec("CREATE TABLE plain (name TEXT); INSERT INTO plain VALUES ('keep me');");
    }
    LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_dir).ok());
    EXPECT_THAT(log.At(LogLevel::Error), SizeIs(1));
    ASSERT_TRUE(PlayerPrefs::SetInt("Stage", 4).ok());
    EXPECT_EQ(PlayerPrefs::GetInt("Stage", 0), 4);
    auto kept = FilesStartingWith(m_dir, "prefs.sqlite.corrupt-");
    ASSERT_THAT(kept, SizeIs(1));
    // The file set aside is still a working database with its row intact.
    EXPECT_EQ(RawDb(kept[0]).Query("SELECT name FROM plain"), "keep me");
}

// Without the key the sealed values cannot be read, but the key may turn up again. The old table
// is renamed and kept, and a new key and an empty table take over.
TEST_F(StoreTest, LostKeyKeepsOldValuesAsideAndStartsEmpty) {
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 8).ok());
    ASSERT_TRUE(ObscuredPrefs::SetInt("Coin", 50).ok());
    ASSERT_TRUE(PlayerPrefs::SetInt("register_idcard", 1).ok());
    Prefs::Close();
    fs::remove(KeyFile());
    FixClock(1700000000);

    LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_dir).ok());
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 1);
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), 0);
    EXPECT_FALSE(ObscuredPrefs::HasKey("Coin"));
    // Plain values need no key, so losing it does not touch them.
    EXPECT_EQ(PlayerPrefs::GetInt("register_idcard", 0), 1);
    // One error for the whole event and no warnings, because the old rows are out of the way
    // before any of them is read.
    EXPECT_THAT(log.At(LogLevel::Error), SizeIs(1));
    EXPECT_THAT(log.At(LogLevel::Warning), IsEmpty());

    struct stat st {};
    // The replacement key file must be as private as the first one.
    ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 2).ok());
    Reopen();
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 2);
    // Both old rows, Stage and Coin, wait in a table named after the time. The new Stage value
    // went to the fresh table and is not counted.
    EXPECT_EQ(RawDb(Db()).Query("SELECT count(*) FROM obscured_nokey_20231114T221320Z"), "2");
}

TEST_F(StoreTest, UnreadableKeyFileIsKeptAsideNotOverwritten) {
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 8).ok());
    Prefs::Close();
    // Five bytes where 32 are expected, so the file cannot be used as a key.
    WriteAll(KeyFile(), "short");
    FixClock(1700000000);

    LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_dir).ok());
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 1);
    // The odd file is renamed, not overwritten, in case it is of use to someone.
    EXPECT_EQ(ReadAll(m_dir / "prefs.key.unreadable-20231114T221320Z"), "short");
    EXPECT_EQ(fs::file_size(KeyFile()), 32u);
    EXPECT_THAT(log.At(LogLevel::Error), SizeIs(2));  // the key file, the values kept aside
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 3).ok());
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 3);
}

// A key that belongs to another install (or a restored backup's) opens none of the values:
// the store is treated as damaged, and the next save cannot overwrite what the right key
// would still read.
TEST_F(StoreTest, AKeyThatOpensNoValueSetsTheValuesAsideWithTheKey) {
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 5).ok());
    ASSERT_TRUE(ObscuredPrefs::SetInt("Coin", 1200).ok());
    ASSERT_TRUE(PlayerPrefs::SetInt("register_idcard", 1).ok());
    Prefs::Close();
    const std::string rightKey = ReadAll(KeyFile());
    std::string wrongKey = rightKey;
    // Changes every byte but keeps the length, so the key looks valid and its wrongness shows only
    // when a value fails to open.
    for (char& c : wrongKey) c = static_cast<char>(c ^ 0x5a);
    WriteAll(KeyFile(), wrongKey);
    FixClock(1700000000);

    LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_dir).ok());
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 1);
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("register_idcard", 0), 1);  // plain values are not sealed
    // One clear line, no warning per key.
    ASSERT_THAT(log.At(LogLevel::Error), SizeIs(1));
    // The single line names the key file, where the wrong key went and which table holds the old
    // values: what a person needs to undo the swap.
    EXPECT_THAT(log.At(LogLevel::Error)[0], AllOf(HasSubstr("does not match"), HasSubstr(KeyFile().string()),
                                                  HasSubstr("prefs.key.mismatch-20231114T221320Z"),
                                                  HasSubstr("obscured_nokey_20231114T221320Z")));
    EXPECT_THAT(log.At(LogLevel::Warning), IsEmpty());
    EXPECT_EQ(ReadAll(m_dir / "prefs.key.mismatch-20231114T221320Z"), wrongKey);
    // The store now runs on a newly made key and not on the one that opened nothing.
    EXPECT_NE(ReadAll(KeyFile()), wrongKey);

    // Saving on the fresh key leaves the old values where the right key can still read them.
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 1).ok());
    Prefs::Close();
    {
        RawDb db(Db());
        EXPECT_EQ(db.Query("SELECT count(*) FROM obscured_nokey_20231114T221320Z"), "2");
        // Undoes the move by hand: the table filled under the fresh key goes, and the kept one
        // takes its name again.
        db.Exec("DROP TABLE obscured; ALTER TABLE obscured_nokey_20231114T221320Z RENAME TO obscured");
    }
    // The key is put back while the store is closed; Reopen then finds key and values that match.
    WriteAll(KeyFile(), rightKey);
    Reopen();
    // The 5 from before the swap, not the 1 saved on the fresh key.
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 5);
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), 1200);
}

// A key that opens some values is the store's own: only the edited rows read as defaults.
TEST_F(StoreTest, AKeyThatOpensSomeValuesIsKeptAndOnlyTheTamperedOnesDefault) {
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 5).ok());
    ASSERT_TRUE(ObscuredPrefs::SetInt("Coin", 1200).ok());
    Prefs::Close();
    {
        RawDb db(Db());
        // Forty zero bytes were not sealed by the store and will not open, while Stage stays as
        // written. One value that opens is enough to show that the key is right.
        db.Exec("UPDATE obscured SET value = zeroblob(40) WHERE key = 'Coin'");
    }
    LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_dir).ok());
    EXPECT_EQ(ObscuredPrefs::GetInt("Stage", 1), 5);
    EXPECT_EQ(ObscuredPrefs::GetInt("Coin", 0), 0);
    // A partly damaged table is no reason to set anything aside, so nothing is logged as an error.
    EXPECT_THAT(log.At(LogLevel::Error), IsEmpty());
    // Comes from reading Coin, as for any single tampered value.
    EXPECT_THAT(log.At(LogLevel::Warning), SizeIs(1));
    EXPECT_THAT(FilesStartingWith(m_dir, "prefs.key."), IsEmpty());
}

// The store is the player's own: SQLite's side files take the database's mode.
TEST_F(StoreTest, TheStoreAndItsSideFilesArePrivate) {
    // Writing while the store stays open makes sure that the WAL and its shared-memory file exist
    // when their modes are checked.
    ASSERT_TRUE(ObscuredPrefs::SetInt("Stage", 3).ok());
    ASSERT_TRUE(PlayerPrefs::SetString("name", "knight").ok());
    // Reports a missing file through EXPECT, so the comparison that follows still runs for it.
    auto mode = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    };
    struct stat dir {};
    ASSERT_EQ(::stat(m_dir.c_str(), &dir), 0);
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm", "prefs.key"})
        EXPECT_EQ(mode(m_dir / name), 0600u) << name;

    // A folder made by the store is 0700, and a store of an older build is narrowed.
    Prefs::Close();
    ::chmod(Db().c_str(), 0644);
    const fs::path fresh = m_dir / "made" / "here";
    ASSERT_TRUE(Prefs::Open(fresh).ok());
    // Both folders on the path were made by Open, so the upper one must be private as well, not
    // just the last.
    EXPECT_EQ(mode(m_dir / "made"), 0700u);
    EXPECT_EQ(mode(fresh), 0700u);
    ASSERT_TRUE(Prefs::Open(m_dir).ok());
    // Opening narrowed the existing file from the 0644 set above to 0600.
    EXPECT_EQ(mode(Db()), 0600u);
}

}  // namespace
