#include "platform/store/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/store/Seal.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDbFile = "prefs.sqlite";
constexpr const char* kKeyFile = "prefs.key";

// Index order is also the stored type code minus one: keep it stable.
using Value = std::variant<int, float, std::string, bool>;

template <typename T>
constexpr std::size_t TypeIndex() {
    if constexpr (std::is_same_v<T, int>) return 0;
    else if constexpr (std::is_same_v<T, float>) return 1;
    else if constexpr (std::is_same_v<T, std::string>) return 2;
    else return 3;
}

enum Stmt {
    PlainGet, PlainSet, PlainDelete, PlainDeleteAll,
    ObscuredGet, ObscuredSet, ObscuredDelete, ObscuredDeleteAll,
    StmtCount
};

constexpr std::array<const char*, StmtCount> kSql = {
    "SELECT type, value FROM plain WHERE key = ?1",
    "INSERT OR REPLACE INTO plain (key, type, value) VALUES (?1, ?2, ?3)",
    "DELETE FROM plain WHERE key = ?1",
    "DELETE FROM plain",
    "SELECT value FROM obscured WHERE key = ?1",
    "INSERT OR REPLACE INTO obscured (key, value) VALUES (?1, ?2)",
    "DELETE FROM obscured WHERE key = ?1",
    "DELETE FROM obscured",
};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS plain (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS obscured (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID;";

struct Connection {
    sqlite3* db = nullptr;
    std::array<sqlite3_stmt*, StmtCount> stmts{};

    void Close() {
        for (auto*& s : stmts) {
            sqlite3_finalize(s);
            s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
};

struct Store {
    // Recursive: a transaction holds it from begin to end, and the calls made
    // inside it take it again on the same thread.
    std::recursive_mutex mutex;
    Connection conn;
    fs::path dir;
    Seal::Key key{};
    bool keyUsable = false;
    bool lazyOpenFailed = false;
    std::set<std::string, std::less<>> warnedKeys;
    // The open transaction: its depth, and the first failure inside it.
    int txDepth = 0;
    bool txFailed = false;
    bool txRelaxed = false;  // the outermost one commits without waiting for the disk
    std::string txError;
    std::uint64_t commits = 0;
    // Logged after the lock is released: a log listener may write to the store
    // (the crash reporter keeps errors in it).
    std::vector<std::pair<LogLevel, std::string>> pendingLogs;

    ~Store() { Reset(); }

    void Reset() {
        conn.Close();
        Seal::Cleanse(key);
        keyUsable = false;
        warnedKeys.clear();
    }
    template <typename... Args>
    void Defer(LogLevel level, fmt::format_string<Args...> f, Args&&... args) {
        pendingLogs.emplace_back(level, fmt::format(f, std::forward<Args>(args)...));
    }
    fs::path DbPath() const { return dir / kDbFile; }
};

Store& TheStore() {
    static Store store;
    return store;
}

class Locked {
public:
    Locked() : m_store(TheStore()), m_lock(m_store.mutex) {}
    ~Locked() {
        // Inside a transaction the lines wait for its end, so that a listener's
        // write does not land in (or vanish with) the caller's transaction.
        if (m_store.txDepth > 0) return;
        auto logs = std::move(m_store.pendingLogs);
        m_store.pendingLogs.clear();
        m_lock.unlock();
        for (auto& [level, text] : logs) Log::Write(level, std::move(text));
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    Store& operator*() { return m_store; }

private:
    Store& m_store;
    std::unique_lock<std::recursive_mutex> m_lock;
};

// ---- files -------------------------------------------------------------

std::string UtcStamp() {
    std::time_t t = std::chrono::system_clock::to_time_t(Clock::UtcNow());
    std::tm g{};
    gmtime_r(&t, &g);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &g);
    return buf;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
    fs::path r = p;
    r += std::string(suffix);
    return r;
}

// Renames without ever replacing what is at `to`.
int MoveNoReplace(const fs::path& from, const fs::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // Filesystem without RENAME_NOREPLACE.
    if (Exists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Moves `file` (and its -wal/-shm with sidecars) to "<file>.<tag>-<UTC time>",
// adding "-2", "-3"... while any of those names is taken.
Result<fs::path> MoveAside(const fs::path& file, std::string_view tag, bool sidecars) {
    const std::string stem = file.filename().string() + "." + std::string(tag) + "-" + UtcStamp();
    for (int n = 1; n < 1000; ++n) {
        fs::path target = file.parent_path() / (n == 1 ? stem : stem + "-" + std::to_string(n));
        if (Exists(target) || (sidecars && (Exists(WithSuffix(target, "-wal")) || Exists(WithSuffix(target, "-shm")))))
            continue;
        int err = MoveNoReplace(file, target);
        if (err == EEXIST) continue;
        if (err != 0) return Result<fs::path>::Fail(std::strerror(err));
        if (sidecars) {
            for (const char* side : {"-wal", "-shm"}) {
                fs::path from = WithSuffix(file, side);
                if (!Exists(from)) continue;
                if (int e = MoveNoReplace(from, WithSuffix(target, side)); e != 0)
                    return Result<fs::path>::Fail(fmt::format("{}: {}", from.string(), std::strerror(e)));
            }
        }
        return target;
    }
    return Result<fs::path>::Fail("no free name to move it aside");
}

void SyncDir(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

enum class KeyRead { Loaded, Missing, Unusable };

KeyRead ReadKeyFile(const fs::path& path, Seal::Key& key, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return KeyRead::Missing;
        why = std::strerror(errno);
        return KeyRead::Unusable;
    }
    struct stat st {};
    KeyRead result = KeyRead::Unusable;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(Seal::KeySize)) {
        why = fmt::format("expected {} bytes, found {}", Seal::KeySize, static_cast<long long>(st.st_size));
    } else {
        std::size_t got = 0;
        while (got < key.size()) {
            ssize_t n = ::read(fd, key.data() + got, key.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got == key.size()) result = KeyRead::Loaded;
        else why = "short read";
    }
    ::close(fd);
    if (result != KeyRead::Loaded) Seal::Cleanse(key);
    return result;
}


// Writes a fresh key under a temporary name and links it into place, so a crash
// never leaves a half-written key and an existing key is never replaced: link()
// fails with EEXIST when another process got there first. Returns 0 or errno.
int CreateKeyFile(const fs::path& path, Seal::Key& key, std::string& why) {
    fs::path tmp = WithSuffix(path, ".new-" + std::to_string(::getpid()));
    ::unlink(tmp.c_str());  // a leftover of a crashed run with the same pid
    if (!Seal::RandomBytes(key.data(), key.size())) {
        why = "no random bytes for a new key";
        return EIO;
    }
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        int err = errno;
        Seal::Cleanse(key);
        why = fmt::format("{}: {}", tmp.string(), std::strerror(err));
        return err;
    }
    std::size_t put = 0;
    int err = 0;
    while (put < key.size()) {
        ssize_t n = ::write(fd, key.data() + put, key.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        put += static_cast<std::size_t>(n);
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    ::close(fd);
    if (err == 0 && ::link(tmp.c_str(), path.c_str()) != 0) err = errno;
    ::unlink(tmp.c_str());
    if (err != 0) {
        Seal::Cleanse(key);
        why = fmt::format("{}: {}", path.string(), std::strerror(err));
        return err;
    }
    SyncDir(path.parent_path());
    return 0;
}

// A folder we cannot create files in (read-only, or someone else's) fails
// the open up front, with the real reason, before SQLite reports it vaguely or a
// readable old database is mistaken for a damaged one. Returns 0 or errno.
int ProbeWritable(const fs::path& dir) {
    const fs::path probe = dir / (".prefs-probe-" + std::to_string(::getpid()));
    ::unlink(probe.c_str());  // a leftover of a crashed run with the same pid
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return 0;
}

// The store is the player's own: 0600. SQLite gives its -wal, -shm and -journal the mode of
// the database, so a fresh one is made here first, and one from an older build is narrowed.
void KeepPrivate(Store& s, const fs::path& db, bool existed) {
    if (!existed) {
        if (int fd = OpenPrivateFile(db, O_EXCL); fd >= 0) ::close(fd);
        return;
    }
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        const fs::path p = WithSuffix(db, side);
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0 &&
            ::chmod(p.c_str(), st.st_mode & 0700) != 0)
            s.Defer(LogLevel::Warning, "Prefs: {} can be read by other users and cannot be made private: {}",
                    p.string(), std::strerror(errno));
    }
}

// ---- database ----------------------------------------------------------

// Another process holds a lock for a moment (starting on the same folder, or
// writing): worth waiting for.
bool IsBusy(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return true;
        default:
            return false;
    }
}

// Errors that say nothing about the file's content (busy, out of memory or disk,
// no permission, a read-only folder): never a reason to move it aside.
bool IsTransient(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return true;
        default:
            return false;
    }
}

struct OpenError {
    int rc = SQLITE_OK;
    std::string why;
};

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs a pragma and returns its first text column.
int PragmaText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            out = t ? reinterpret_cast<const char*>(t) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// SQLite itself would drop the -wal of a file that is not a database when it
// closes it, so such a file is turned away before SQLite ever opens it. An empty
// file is fine: a fresh database may live in its WAL only.
std::optional<OpenError> CheckHeader(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        return OpenError{SQLITE_CANTOPEN, std::strerror(errno)};
    }
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char head[sizeof kMagic];
    ssize_t n = ::read(fd, head, sizeof head);
    int err = n < 0 ? errno : 0;
    ::close(fd);
    if (n < 0) return OpenError{SQLITE_IOERR, std::strerror(err)};
    if (n == 0 || (n == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0)) return std::nullopt;
    return OpenError{SQLITE_NOTADB, "file is not a database"};
}

std::optional<OpenError> OpenSchema(const fs::path& path, Connection& c) {
    if (auto e = CheckHeader(path)) return e;
    auto fail = [&](int rc) {
        OpenError e{rc, c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc)};
        // SQLite's text for a refused open says nothing of why.
        if (int sys = c.db ? sqlite3_system_errno(c.db) : 0; sys != 0) e.why += fmt::format(" ({})", std::strerror(sys));
        c.Close();
        return e;
    };
    int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, 2000);
    std::string text;
    if ((rc = PragmaText(c.db, "PRAGMA journal_mode=WAL", text)) != SQLITE_OK) return fail(rc);
    if (text != "wal") {
        // The folder or file system, not the file: nothing to move aside.
        c.Close();
        return OpenError{SQLITE_CANTOPEN, "cannot use a WAL journal (mode " + text + ")"};
    }
    // FULL: a write that returned survives a crash of the process or the device.
    if ((rc = Exec(c.db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
    if ((rc = PragmaText(c.db, "PRAGMA quick_check", text)) != SQLITE_OK) return fail(rc);
    if (text != "ok") {
        c.Close();
        return OpenError{SQLITE_CORRUPT, "quick_check: " + text};
    }
    if ((rc = Exec(c.db, kSchema)) != SQLITE_OK) return fail(rc);
    return std::nullopt;
}

std::optional<OpenError> PrepareStatements(Connection& c) {
    for (int i = 0; i < StmtCount; ++i) {
        int rc = sqlite3_prepare_v3(c.db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &c.stmts[i], nullptr);
        if (rc != SQLITE_OK) {
            OpenError e{rc, sqlite3_errmsg(c.db)};
            c.Close();
            return e;
        }
    }
    return std::nullopt;
}

// Opens and checks the database, waiting out other processes that hold a lock
// for a moment (a fresh file switching to WAL takes an exclusive lock that
// SQLite's busy handler does not wait for).
std::optional<OpenError> OpenReady(const fs::path& path, Connection& c) {
    constexpr int kAttempts = 250;  // about 5 s
    std::optional<OpenError> err;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        err = OpenSchema(path, c);
        if (!err) err = PrepareStatements(c);
        if (!err || !IsBusy(err->rc)) return err;
        c.Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return err;
}

std::string_view ColumnBytes(sqlite3_stmt* st, int col);

// Whether the store holds obscured rows and the key authenticates none of them: then it is
// not this store's key. Rows that cannot be read at all judge nothing.
bool OpensNoRow(sqlite3* db, const Seal::Key& key) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM obscured", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    bool anyRow = false, opened = false;
    int rc;
    while (!opened && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        anyRow = true;
        if (auto plain = Seal::Decrypt(key, ColumnBytes(st, 1), ColumnBytes(st, 0))) {
            std::fill(plain->begin(), plain->end(), '\0');
            opened = true;
        }
    }
    const bool complete = opened || rc == SQLITE_DONE;
    sqlite3_finalize(st);
    return complete && anyRow && !opened;
}

// A usable key for the obscured form, or a clean empty obscured form with a new
// key when the old one is gone (see Prefs.h).
//
// The whole decision runs in one write transaction, which SQLite lets only one
// process hold: copies of the game starting together on a fresh folder find the
// key the first one made, and no copy can set aside rows that another has just
// sealed with a key it has not seen yet.
void LoadKey(Store& s) {
    const fs::path keyPath = s.dir / kKeyFile;
    sqlite3* db = s.conn.db;
    if (Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        s.Defer(LogLevel::Error, "ObscuredPrefs: cannot lock {} to load the key ({}); obscured values are unavailable "
                "this session", s.DbPath().string(), sqlite3_errmsg(db));
        return;
    }
    auto abandon = [&] { Exec(db, "ROLLBACK"); };

    std::string why;
    KeyRead read = ReadKeyFile(keyPath, s.key, why);
    std::string mismatchKept;  // where a key that opens none of the rows went
    if (read == KeyRead::Loaded) {
        if (!OpensNoRow(db, s.key)) {
            abandon();  // nothing was written
            s.keyUsable = true;
            return;
        }
        // Another install's key, or one restored from elsewhere: its rows are as good as
        // lost, and saving over them would lose them for good. Set both aside, as for no key.
        Seal::Cleanse(s.key);
        auto moved = MoveAside(keyPath, "mismatch", false);
        if (!moved) {
            abandon();
            s.Defer(LogLevel::Error,
                    "ObscuredPrefs: key file {} does not match the obscured values in {} and cannot be moved aside "
                    "({}); obscured values are unavailable this session",
                    keyPath.string(), s.DbPath().string(), moved.error());
            return;
        }
        mismatchKept = moved->filename().string();
    }
    if (read == KeyRead::Unusable) {
        auto moved = MoveAside(keyPath, "unreadable", false);
        if (!moved) {
            abandon();
            s.Defer(LogLevel::Error,
                    "ObscuredPrefs: key file {} cannot be read ({}) nor moved aside ({}); obscured values are "
                    "unavailable this session",
                    keyPath.string(), why, moved.error());
            return;
        }
        s.Defer(LogLevel::Error, "ObscuredPrefs: key file {} cannot be read ({}); kept it as {}", keyPath.string(),
                why, moved->filename().string());
    }

    std::string count;
    if (PragmaText(db, "SELECT count(*) FROM obscured", count) != SQLITE_OK) {
        s.Defer(LogLevel::Error, "ObscuredPrefs: cannot read {} ({}); obscured values are unavailable this session",
                s.DbPath().string(), sqlite3_errmsg(db));
        abandon();
        return;
    }
    std::string table;
    if (count != "0") {
        table = "obscured_nokey_" + UtcStamp();
        for (int n = 2;; ++n) {
            std::string exists;
            std::string q = fmt::format("SELECT count(*) FROM sqlite_master WHERE name = '{}'", table);
            if (PragmaText(db, q.c_str(), exists) != SQLITE_OK || exists == "0") break;
            table = "obscured_nokey_" + UtcStamp() + "_" + std::to_string(n);
        }
        std::string sql = fmt::format("ALTER TABLE obscured RENAME TO \"{}\"; {}", table, kSchema);
        if (Exec(db, sql.c_str()) != SQLITE_OK) {
            std::string err = sqlite3_errmsg(db);
            abandon();
            s.Defer(LogLevel::Error, "ObscuredPrefs: no key for the obscured values in {} and cannot keep them aside ({}); "
                    "obscured values are unavailable this session", s.DbPath().string(), err);
            return;
        }
    }
    // The rows are set aside only together with a key of our own: if anything
    // below fails, the rename is rolled back.
    if (int err = CreateKeyFile(keyPath, s.key, why); err != 0) {
        abandon();
        if (err == EEXIST && ReadKeyFile(keyPath, s.key, why) == KeyRead::Loaded) {
            // Made by a writer that does not take the lock: it is still the key.
            s.keyUsable = true;
            return;
        }
        s.Defer(LogLevel::Error, "ObscuredPrefs: cannot create key file ({}); obscured values are unavailable this session",
                why);
        return;
    }
    if (Exec(db, "COMMIT") != SQLITE_OK) {
        std::string err = sqlite3_errmsg(db);
        // Nobody can have read the key yet: we hold the lock since before it existed.
        ::unlink(keyPath.c_str());
        abandon();
        Seal::Cleanse(s.key);
        s.Defer(LogLevel::Error, "ObscuredPrefs: cannot set up a new key in {} ({}); obscured values are unavailable "
                "this session", s.DbPath().string(), err);
        return;
    }
    if (!mismatchKept.empty())
        s.Defer(LogLevel::Error,
                "ObscuredPrefs: key file {} does not match its store {}: none of its {} obscured values can be read; "
                "kept the key as {} and the values in table {}, starting the obscured values on defaults",
                keyPath.string(), s.DbPath().string(), count, mismatchKept, table);
    else if (!table.empty())
        s.Defer(LogLevel::Error,
                "ObscuredPrefs: no usable key file {} for the {} obscured values in {}; kept them in table {}, "
                "starting the obscured form empty",
                keyPath.string(), count, s.DbPath().string(), table);
    s.keyUsable = true;
}

Status OpenLocked(Store& s, const fs::path& dir) {
    s.Reset();
    s.dir = dir;
    if (Status made = CreatePrivateFolders(dir); !made)
        return Status::Fail(fmt::format("Prefs: cannot use data folder {}: {}", dir.string(), made.error()));
    if (int err = ProbeWritable(dir); err != 0)
        return Status::Fail(fmt::format("Prefs: cannot use data folder {}: cannot create files in it ({})", dir.string(),
                                        std::strerror(err)));

    const fs::path dbPath = s.DbPath();
    const bool existed = Exists(dbPath);
    KeepPrivate(s, dbPath, existed);
    Connection c;
    std::optional<OpenError> err = OpenReady(dbPath, c);
    if (err && existed && !IsTransient(err->rc)) {
        auto moved = MoveAside(dbPath, "corrupt", true);
        if (!moved)
            return Status::Fail(fmt::format("Prefs: {} is unusable ({}) and cannot be moved aside ({})",
                                            dbPath.string(), err->why, moved.error()));
        s.Defer(LogLevel::Error, "Prefs: {} is unusable ({}); moved it aside as {} and starting on defaults",
                dbPath.string(), err->why, moved->filename().string());
        err = OpenReady(dbPath, c);
    }
    if (err) return Status::Fail(fmt::format("Prefs: cannot open {}: {}", dbPath.string(), err->why));

    // The key step may rename the obscured table: statements are prepared after.
    for (auto*& st : c.stmts) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    s.conn = c;
    sqlite3_commit_hook(
        s.conn.db,
        [](void* counter) {
            ++*static_cast<std::uint64_t*>(counter);
            return 0;
        },
        &s.commits);
    LoadKey(s);
    if (auto e = PrepareStatements(s.conn)) {
        s.Reset();
        return Status::Fail(fmt::format("Prefs: cannot open {}: {}", dbPath.string(), e->why));
    }
    return {};
}

// Opens the data folder on first use; false when the store stays closed.
bool Ready(Store& s) {
    if (s.conn.db) return true;
    // A transaction never spans two connections: once closed, it stays failed.
    if (s.txDepth > 0) return false;
    if (s.lazyOpenFailed) return false;
    if (Status st = OpenLocked(s, Paths::DataDir()); !st) {
        s.lazyOpenFailed = true;
        s.Defer(LogLevel::Error, "{}", st.error());
        return false;
    }
    return true;
}

// Bound and reset statement, for one use.
class Use {
public:
    Use(Store& s, Stmt which) : m_st(s.conn.stmts[which]) {}
    ~Use() {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* operator*() const { return m_st; }
    void Text(int i, std::string_view t) { sqlite3_bind_text(m_st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT); }
    void Blob(int i, std::string_view b) { sqlite3_bind_blob(m_st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT); }
    int Step() { return sqlite3_step(m_st) & 0xff; }

private:
    sqlite3_stmt* m_st;
};

std::string_view ColumnBytes(sqlite3_stmt* st, int col) {
    const void* p = sqlite3_column_blob(st, col);
    int n = sqlite3_column_bytes(st, col);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
}

// A failed write: logged, and inside a transaction it fails the whole of it.
Status WriteFailed(Store& s, std::string text) {
    Status st = Status::Fail(std::move(text));
    s.Defer(LogLevel::Error, "{}", st.error());
    if (s.txDepth > 0 && !s.txFailed) {
        s.txFailed = true;
        std::string_view why = st.error();
        if (why.rfind("Prefs: ", 0) == 0) why.remove_prefix(7);
        s.txError = why;
    }
    return st;
}

Status DbFail(Store& s, std::string_view what, std::string_view key) {
    return WriteFailed(s, fmt::format("Prefs: cannot {} \"{}\" in {}: {}", what, key, s.DbPath().string(),
                                      s.conn.db ? sqlite3_errmsg(s.conn.db) : "the store is not open"));
}

Status NotOpen(Store& s, std::string_view what, std::string_view key) {
    return WriteFailed(s, fmt::format("Prefs: cannot {} \"{}\": the store is not open", what, key));
}

// Why a write may not go ahead: the store is closed, or an earlier write of the
// open transaction failed (it will be rolled back; nothing after it may land).
std::optional<Status> WriteBlocked(Store& s, std::string_view what, std::string_view key) {
    if (!Ready(s)) return NotOpen(s, what, key);
    if (s.txDepth > 0 && s.txFailed) {
        Status st = Status::Fail(fmt::format("Prefs: cannot {} \"{}\": the transaction already failed ({})", what,
                                             key, s.txError));
        s.Defer(LogLevel::Error, "{}", st.error());
        return st;
    }
    return std::nullopt;
}

// Runs the writes of body as one: inside the open transaction if there is one
// (a failure there fails it), else in a transaction of their own.
template <typename F>
bool Atomically(Store& s, F&& body) {
    if (s.txDepth > 0) return body();
    sqlite3* db = s.conn.db;
    if (Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return false;
    if (body() && Exec(db, "COMMIT") == SQLITE_OK) return true;
    Exec(db, "ROLLBACK");
    return false;
}

// ---- plain rows ----------------------------------------------------------

struct Row {
    bool exists = false;
    std::optional<Value> value;  // empty when the row cannot be read as its type
};

Row ReadPlain(Store& s, std::string_view key) {
    Row row;
    Use q(s, PlainGet);
    q.Text(1, key);
    int rc = q.Step();
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            s.Defer(LogLevel::Error, "PlayerPrefs: cannot read \"{}\" from {}: {}", key, s.DbPath().string(),
                    sqlite3_errmsg(s.conn.db));
        return row;
    }
    row.exists = true;
    const int type = sqlite3_column_int(*q, 0);
    const int col = sqlite3_column_type(*q, 1);
    switch (type) {
        case 1:
        case 4:
            if (col == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(*q, 1);
                if (type == 4) row.value = Value(v != 0);
                else if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                    row.value = Value(static_cast<int>(v));
            }
            break;
        case 2:
            // SQLite keeps NaN as NULL.
            if (col == SQLITE_NULL) row.value = Value(std::numeric_limits<float>::quiet_NaN());
            else if (col == SQLITE_FLOAT || col == SQLITE_INTEGER)
                row.value = Value(static_cast<float>(sqlite3_column_double(*q, 1)));
            break;
        case 3:
            if (col == SQLITE_TEXT || col == SQLITE_BLOB) row.value = Value(std::string(ColumnBytes(*q, 1)));
            break;
        default:
            break;
    }
    return row;
}

bool WritePlain(Store& s, std::string_view key, const Value& v) {
    Use q(s, PlainSet);
    q.Text(1, key);
    sqlite3_bind_int(*q, 2, static_cast<int>(v.index()) + 1);
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int>) sqlite3_bind_int(*q, 3, x);
            else if constexpr (std::is_same_v<T, float>) sqlite3_bind_double(*q, 3, x);
            else if constexpr (std::is_same_v<T, std::string>) q.Text(3, x);
            else sqlite3_bind_int(*q, 3, x ? 1 : 0);
        },
        v);
    return q.Step() == SQLITE_DONE;
}

bool DeleteRow(Store& s, Stmt which, std::string_view key) {
    Use q(s, which);
    q.Text(1, key);
    return q.Step() == SQLITE_DONE;
}

// ---- obscured rows ---------------------------------------------------------

// Sealed text: one type byte, then the value (ints and floats little-endian).
std::string Encode(const Value& v) {
    std::string out(1, static_cast<char>(v.index() + 1));
    auto put32 = [&](uint32_t u) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
    };
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int>) put32(static_cast<uint32_t>(x));
            else if constexpr (std::is_same_v<T, float>) {
                uint32_t u;
                std::memcpy(&u, &x, 4);
                put32(u);
            } else if constexpr (std::is_same_v<T, std::string>) out += x;
            else out.push_back(x ? 1 : 0);
        },
        v);
    return out;
}

std::optional<Value> Decode(std::string_view b) {
    if (b.empty()) return std::nullopt;
    const unsigned type = static_cast<unsigned char>(b[0]);
    b.remove_prefix(1);
    auto get32 = [&] {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<unsigned char>(b[i])) << (8 * i);
        return u;
    };
    switch (type) {
        case 1:
            if (b.size() == 4) return Value(static_cast<int>(get32()));
            break;
        case 2:
            if (b.size() == 4) {
                uint32_t u = get32();
                float f;
                std::memcpy(&f, &u, 4);
                return Value(f);
            }
            break;
        case 3:
            return Value(std::string(b));
        case 4:
            if (b.size() == 1 && (b[0] == 0 || b[0] == 1)) return Value(b[0] == 1);
            break;
        default:
            break;
    }
    return std::nullopt;
}

Row ReadObscured(Store& s, std::string_view key) {
    Row row;
    Use q(s, ObscuredGet);
    q.Text(1, key);
    int rc = q.Step();
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            s.Defer(LogLevel::Error, "ObscuredPrefs: cannot read \"{}\" from {}: {}", key, s.DbPath().string(),
                    sqlite3_errmsg(s.conn.db));
        return row;
    }
    row.exists = true;
    if (s.keyUsable) {
        if (auto plain = Seal::Decrypt(s.key, ColumnBytes(*q, 0), key)) {
            row.value = Decode(*plain);
            std::fill(plain->begin(), plain->end(), '\0');
        }
    }
    if (!row.value && s.warnedKeys.insert(std::string(key)).second)
        s.Defer(LogLevel::Warning, "ObscuredPrefs: the stored value of \"{}\" cannot be read (failed authentication); "
                "reading the default", key);
    return row;
}

bool WriteObscured(Store& s, std::string_view key, const Value& v) {
    if (!s.keyUsable) return false;
    std::string plain = Encode(v);
    auto sealed = Seal::Encrypt(s.key, plain, key);
    std::fill(plain.begin(), plain.end(), '\0');
    if (!sealed) return false;
    Use q(s, ObscuredSet);
    q.Text(1, key);
    q.Blob(2, *sealed);
    if (q.Step() != SQLITE_DONE) return false;
    // A fresh value is authentic again: warn anew if it is ever tampered with.
    if (auto it = s.warnedKeys.find(key); it != s.warnedKeys.end()) s.warnedKeys.erase(it);
    return true;
}

Status SaveObscured(Store& s, std::string_view key, const Value& v) {
    if (!s.keyUsable)
        return WriteFailed(s, fmt::format("ObscuredPrefs: cannot save \"{}\": no usable key file in {}", key,
                                          s.dir.string()));
    if (!WriteObscured(s, key, v)) return DbFail(s, "save", key);
    return {};
}

// The plain value moves into the obscured form in one transaction; on any
// failure it stays where it was.
void MoveToObscured(Store& s, std::string_view key, const Value& v) {
    if (!s.keyUsable || (s.txDepth > 0 && s.txFailed)) return;
    if (!Atomically(s, [&] { return WriteObscured(s, key, v) && DeleteRow(s, PlainDelete, key); }))
        DbFail(s, "move the plain value of", key);
}

// ---- the two forms -------------------------------------------------------------

template <typename T>
Status SetPlain(std::string_view key, T value) {
    Locked lock;
    Store& s = *lock;
    if (auto no = WriteBlocked(s, "save", key)) return *no;
    if (!WritePlain(s, key, Value(std::move(value)))) return DbFail(s, "save", key);
    return {};
}

template <typename T>
T GetPlain(std::string_view key, T def) {
    Locked lock;
    Store& s = *lock;
    if (!Ready(s)) return def;
    Row row = ReadPlain(s, key);
    if (row.value)
        if (T* v = std::get_if<T>(&*row.value)) return std::move(*v);
    return def;
}

template <typename T>
Status SetObscured(std::string_view key, T value) {
    Locked lock;
    Store& s = *lock;
    if (auto no = WriteBlocked(s, "save", key)) return *no;
    return SaveObscured(s, key, Value(std::move(value)));
}

template <typename T>
T GetObscured(std::string_view key, T def) {
    Locked lock;
    Store& s = *lock;
    if (!Ready(s)) return def;
    Row own = ReadObscured(s, key);
    if (own.exists) {
        if (own.value)
            if (T* v = std::get_if<T>(&*own.value)) return std::move(*v);
        return def;
    }
    Row plain = ReadPlain(s, key);
    if (!plain.value || plain.value->index() != TypeIndex<T>()) return def;
    MoveToObscured(s, key, *plain.value);
    return std::get<T>(std::move(*plain.value));
}

Status DeleteAllRows(Stmt which) {
    Locked lock;
    Store& s = *lock;
    if (auto no = WriteBlocked(s, "delete", "*")) return *no;
    Use q(s, which);
    if (q.Step() != SQLITE_DONE) return DbFail(s, "delete", "*");
    if (which == ObscuredDeleteAll) s.warnedKeys.clear();
    return {};
}

}  // namespace

namespace Prefs {

Status Open(const fs::path& dataDir) {
    Locked lock;
    Store& s = *lock;
    if (s.txDepth > 0) {
        Status st = Status::Fail(fmt::format("Prefs: cannot open {} inside a transaction", dataDir.string()));
        s.Defer(LogLevel::Error, "{}", st.error());
        return st;
    }
    Status st = OpenLocked(s, dataDir);
    // An explicit folder that fails is not silently swapped for the default one.
    s.lazyOpenFailed = !st.ok();
    return st;
}

void Close() {
    Locked lock;
    Store& s = *lock;
    if (s.txDepth > 0 && !s.txFailed) {
        // Closing rolls the open transaction back: its Commit must say so.
        s.txFailed = true;
        s.txError = "the store was closed inside the transaction";
    }
    s.Reset();
    s.lazyOpenFailed = false;
}

bool IsOpen() {
    Locked lock;
    return (*lock).conn.db != nullptr;
}

std::uint64_t CommitCount() {
    Locked lock;
    return (*lock).commits;
}

int SynchronousLevel() {
    Locked lock;
    std::string text;
    if (!(*lock).conn.db || PragmaText((*lock).conn.db, "PRAGMA synchronous", text) != SQLITE_OK) return -1;
    return std::atoi(text.c_str());
}

Transaction::Transaction(Durability durability) {
    Store& s = TheStore();
    s.mutex.lock();
    if (s.txDepth > 0) {
        ++s.txDepth;  // the outermost one's durability holds
        return;
    }
    s.txFailed = false;
    s.txError.clear();
    const bool ready = Ready(s);  // may open the store: before the depth counts
    s.txDepth = 1;
    // The level can only change outside a transaction; the lock keeps other threads' writes out meanwhile.
    s.txRelaxed = ready && durability == Durability::Relaxed && Exec(s.conn.db, "PRAGMA synchronous=NORMAL") == SQLITE_OK;
    if (!ready) {
        s.txFailed = true;
        s.txError = "the store is not open";
    } else if (Exec(s.conn.db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        s.txFailed = true;
        s.txError = fmt::format("cannot begin a transaction in {}: {}", s.DbPath().string(), sqlite3_errmsg(s.conn.db));
    }
}

Transaction::~Transaction() {
    if (m_open) End(false);
}

Status Transaction::Commit() {
    if (!m_open) return Status::Fail("Prefs: this transaction has already ended");
    return End(true);
}

Status Transaction::End(bool commit) {
    m_open = false;
    Store& s = TheStore();
    Status result;
    if (!commit && !s.txFailed) {
        s.txFailed = true;
        s.txError = "an inner transaction was left without Commit";
    }
    if (--s.txDepth > 0) {
        // An inner end: the outermost one decides.
        if (commit && s.txFailed) result = Status::Fail("Prefs: the transaction failed: " + s.txError);
        s.mutex.unlock();
        return result;
    }
    sqlite3* db = s.conn.db;
    if (s.txFailed) {
        if (db && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        // Leaving the outermost one without Commit is the caller's own choice: not an error.
        if (commit) {
            result = Status::Fail("Prefs: the transaction failed, nothing of it was saved: " + s.txError);
            s.Defer(LogLevel::Error, "{}", result.error());
        }
    } else if (Exec(db, "COMMIT") != SQLITE_OK) {
        result = Status::Fail(fmt::format("Prefs: cannot commit a transaction in {}, nothing of it was saved: {}",
                                          s.DbPath().string(), sqlite3_errmsg(db)));
        s.Defer(LogLevel::Error, "{}", result.error());
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
    }
    if (s.txRelaxed && db) {
        if (Exec(db, "PRAGMA synchronous=FULL") != SQLITE_OK)
            s.Defer(LogLevel::Error, "Prefs: cannot return {} to full durability: {}", s.DbPath().string(),
                    sqlite3_errmsg(db));
    }
    s.txRelaxed = false;
    s.txFailed = false;
    s.txError.clear();
    auto logs = std::move(s.pendingLogs);
    s.pendingLogs.clear();
    s.mutex.unlock();
    for (auto& [level, text] : logs) Log::Write(level, std::move(text));
    return result;
}

}  // namespace Prefs

Status PlayerPrefs::SetInt(std::string_view key, int value) { return SetPlain(key, value); }
int PlayerPrefs::GetInt(std::string_view key, int def) { return GetPlain(key, def); }
Status PlayerPrefs::SetFloat(std::string_view key, float value) { return SetPlain(key, value); }
float PlayerPrefs::GetFloat(std::string_view key, float def) { return GetPlain(key, def); }
Status PlayerPrefs::SetString(std::string_view key, std::string_view value) { return SetPlain(key, std::string(value)); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) { return GetPlain(key, std::string(def)); }
Status PlayerPrefs::SetBool(std::string_view key, bool value) { return SetPlain(key, value); }
bool PlayerPrefs::GetBool(std::string_view key, bool def) { return GetPlain(key, def); }

bool PlayerPrefs::HasKey(std::string_view key) {
    Locked lock;
    Store& s = *lock;
    return Ready(s) && ReadPlain(s, key).exists;
}

Status PlayerPrefs::DeleteKey(std::string_view key) {
    Locked lock;
    Store& s = *lock;
    if (auto no = WriteBlocked(s, "delete", key)) return *no;
    if (!DeleteRow(s, PlainDelete, key)) return DbFail(s, "delete", key);
    return {};
}

Status PlayerPrefs::DeleteAll() { return DeleteAllRows(PlainDeleteAll); }

Status ObscuredPrefs::SetInt(std::string_view key, int value) { return SetObscured(key, value); }
int ObscuredPrefs::GetInt(std::string_view key, int def) { return GetObscured(key, def); }
Status ObscuredPrefs::SetFloat(std::string_view key, float value) { return SetObscured(key, value); }
float ObscuredPrefs::GetFloat(std::string_view key, float def) { return GetObscured(key, def); }
Status ObscuredPrefs::SetString(std::string_view key, std::string_view value) { return SetObscured(key, std::string(value)); }
std::string ObscuredPrefs::GetString(std::string_view key, std::string_view def) { return GetObscured(key, std::string(def)); }
Status ObscuredPrefs::SetBool(std::string_view key, bool value) { return SetObscured(key, value); }
bool ObscuredPrefs::GetBool(std::string_view key, bool def) { return GetObscured(key, def); }

bool ObscuredPrefs::HasKey(std::string_view key) {
    Locked lock;
    Store& s = *lock;
    if (!Ready(s)) return false;
    Row own = ReadObscured(s, key);
    if (own.exists) return own.value.has_value();
    return ReadPlain(s, key).exists;
}

Status ObscuredPrefs::DeleteKey(std::string_view key) {
    Locked lock;
    Store& s = *lock;
    if (auto no = WriteBlocked(s, "delete", key)) return *no;
    if (!Atomically(s, [&] { return DeleteRow(s, ObscuredDelete, key) && DeleteRow(s, PlainDelete, key); }))
        return DbFail(s, "delete", key);
    if (auto it = s.warnedKeys.find(key); it != s.warnedKeys.end()) s.warnedKeys.erase(it);
    return {};
}

Status ObscuredPrefs::DeleteAll() { return DeleteAllRows(ObscuredDeleteAll); }
