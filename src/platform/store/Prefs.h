#pragma once
// The persistent key-value store, in two forms over one SQLite file
// ("prefs.sqlite" in the data folder):
//
//  - PlayerPrefs: plain values, readable by anyone with the file.
//  - ObscuredPrefs: values sealed with AES-256-GCM under a per-install key
//    ("prefs.key", mode 0600, beside the database). The key name is bound into
//    each seal, so a value copied to another key does not read back.
//
// Values are typed: int, float, string, bool are four distinct types, and a read
// of one type on a key that holds another returns the default.
//
// Every write is committed (WAL, synchronous=FULL) before the call returns,
// unless it is made inside a Prefs::Transaction (then at its Commit).
// Reads never fail: anything missing, mistyped or unreadable is the default.
// Writes return a Status and also log an error when they fail, since most game
// code does not look at the result.
//
// The store opens itself on first use (in Paths::DataDir()) if nobody called
// Prefs::Open. If that lazy open fails it is not retried until the next explicit
// Open or Close; meanwhile reads are defaults and writes fail.
//
// Obscured form, decided behaviour:
//  - Fallback: a read of a key that the obscured form has no row for, while the
//    plain form holds a value of the asked type under the same name, returns that
//    value, saves it as obscured and deletes the plain key (one transaction). If
//    the plain value has another type, the read is the default and nothing moves.
//  - A row that fails authentication (tampered, copied, other key) reads as the
//    default, with one warning per key naming only the key; the row is left as
//    is (no fallback to plain over it) until a write replaces it.
//  - HasKey is true exactly when some read of the right type returns a stored
//    value: an authentic obscured row, or no obscured row and any plain value.
//  - DeleteKey removes the obscured row and the plain key of the same name (so a
//    legacy plain value does not come back through the fallback). DeleteAll
//    clears the obscured form only; PlayerPrefs::DeleteAll clears the plain one.
//
// Damaged files (nothing is overwritten; an error is logged; a file that only
// cannot be opened or written, as when it is read-only, is not damaged):
//  - A database that cannot be opened or fails its check is moved aside with its
//    -wal and -shm as "prefs.sqlite.corrupt-<UTC yyyyMMddTHHmmssZ>" (plus "-2",
//    "-3"... if taken) and a fresh one is created: the game starts on defaults.
//  - A key file that exists but cannot be read or has the wrong size is moved
//    aside as "prefs.key.unreadable-<UTC time>". When there is no usable key and
//    the database holds obscured rows, those rows cannot be read any more: they
//    are kept in a table "obscured_nokey_<UTC time>" and the obscured form starts
//    empty with a new key. Restoring the old key file and table by hand recovers
//    them. If the key file cannot be moved or created, the obscured form stays
//    unusable for the session (reads default, writes fail).
//
// Several processes on one data folder (a second copy of the game): the open
// waits out their locks, and the key step (read the key, or set old rows aside
// and make a new key) runs in one write transaction, so copies starting together
// on a fresh folder all use the key the first one made.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace Prefs {

// Opens (creating the folder and files if missing) the store in dataDir, closing
// any store already open. Fails, naming the folder or file and the reason, when
// the folder cannot be made or written to (read-only, a file in the way, ...) or
// no usable database can be made there; nothing is moved aside for a folder or
// file the process may not write.
Status Open(const std::filesystem::path& dataDir);
void Close();
bool IsOpen();

// Commits made by this process so far (tests and diagnostics).
std::uint64_t CommitCount();
// SQLite's synchronous level now (2: full), -1 when closed (tests and diagnostics).
int SynchronousLevel();

// How a transaction's commit reaches the disk. Full waits for it (the default of every
// write). Relaxed does not: what it wrote survives the game being killed or crashing,
// not the machine losing power. For a value rewritten every second, such as a play-time
// counter, whose waits would add up.
enum class Durability { Full, Relaxed };

// Groups writes of both forms into one commit: all of them land, or none.
//
//     Prefs::Transaction tx;
//     if (!PlayerPrefs::SetInt("a", 1)) return ...;   // the destructor rolls back
//     if (!PlayerPrefs::SetString("b", "x")) return ...;
//     return tx.Commit();
//
// Transactions nest: an inner one joins the outermost (whose durability holds), and its Commit only says
// whether everything so far went well. A failed write inside fails the whole
// transaction: later writes are refused and the outermost Commit rolls back and
// returns the first failure. An inner transaction left without Commit does the
// same; the outermost one left without Commit rolls back quietly.
// The transaction holds the store for its thread: other threads' calls wait for
// its end. Log lines raised inside it are written at its end. Open is refused
// inside a transaction; Close inside one makes it fail.
class Transaction {
public:
    explicit Transaction(Durability durability = Durability::Full);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Status Commit();

private:
    Status End(bool commit);
    bool m_open = true;
};

}  // namespace Prefs

class PlayerPrefs {
public:
    static Status SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int def = 0);
    static Status SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float def = 0);
    static Status SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static Status SetBool(std::string_view key, bool value);
    static bool GetBool(std::string_view key, bool def = false);
    static bool HasKey(std::string_view key);
    static Status DeleteKey(std::string_view key);
    static Status DeleteAll();
};

class ObscuredPrefs {
public:
    static Status SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int def = 0);
    static Status SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float def = 0);
    static Status SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static Status SetBool(std::string_view key, bool value);
    static bool GetBool(std::string_view key, bool def = false);
    static bool HasKey(std::string_view key);
    static Status DeleteKey(std::string_view key);
    static Status DeleteAll();
};
