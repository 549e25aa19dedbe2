/*
 * Reads and writes whole files through POSIX descriptors, and reports failures as results that
 * carry the path and the system's reason. A write goes through private folders, a temporary file,
 * a flush and a rename, in that order, so a failure before the rename leaves the old file in
 * place. The folder lock is separate from both: its descriptor sits in a global for as long as the
 * lock is held.
 */
#include "platform/base/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string>

#include <fmt/format.h>

namespace fs = std::filesystem;

Result<std::string> ReadTextFile(const fs::path& path, std::size_t maxBytes, bool* missing) {
    using R = Result<std::string>;
    // Cleared first, so a caller's old value never outlives a read that fails for another reason.
    if (missing) *missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, because later library calls may overwrite errno.
        const int err = errno;
        if (err == ENOENT && missing) *missing = true;
        return R::Fail(fmt::format("Cannot read {}: {}", path.string(), std::strerror(err)));
    }
    // Asks the open descriptor, not the path, so the checks hold for the very file that is read
    // even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return R::Fail(fmt::format("Cannot read {}: not a regular file", path.string()));
    }
    auto tooBig = [&](long long size) {
        return R::Fail(fmt::format("{} is too big to read: {} bytes, more than the {} MiB a text file may hold",
                                   path.string(), size, maxBytes >> 20));
    };
    // Refused before the buffer is sized, so a huge file costs no memory.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return tooBig(static_cast<long long>(st.st_size));
    }
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    int failure = 0;
    // Read on past the size it had: a file that grows meanwhile is still bounded.
    for (;;) {
        // A full buffer doesn't prove the end of the file, so it grows and reads again until read
        // returns 0. The + 1 lets it reach one byte past the limit: with maxBytes 10 and a file of
        // 10, the buffer grows to 11, and an eleventh byte makes got 11, which is refused below.
        if (got == text.size()) {
            if (text.size() > maxBytes) break;
            text.resize(text.size() + std::min<std::size_t>(4096, maxBytes - text.size() + 1));
        }
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failure = errno;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (failure) return R::Fail(fmt::format("Cannot read {}: {}", path.string(), std::strerror(failure)));
    if (got > maxBytes) return tooBig(static_cast<long long>(got));
    // Cuts off the unused room: a file of 100 bytes ends with a buffer of 4196 and got at 100.
    text.resize(got);
    return text;
}

Status CreatePrivateFolders(const fs::path& folder) {
    // A bare file name has an empty parent, meaning the current folder, so there is nothing to
    // make.
    if (folder.empty()) return {};
    fs::path at;
    for (const fs::path& part : folder) {
        at /= part;
        // Tries each prefix in turn, for a/b first a and then a/b. EEXIST also comes back for a
        // plain file, which is why the whole path is tested as a folder afterwards.
        if (::mkdir(at.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return Status::Fail(fmt::format("Cannot create the folder {}: {}", at.string(), std::strerror(errno)));
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return Status::Fail(fmt::format("Cannot create the folder {}: {}", folder.string(),
                                        ec ? ec.message() : std::string(std::strerror(ENOTDIR))));
    return {};
}

int OpenPrivateFile(const fs::path& path, int extraFlags) {
    // The mode counts only when the call creates the file; an existing one keeps its own.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | extraFlags, 0600);
}

Status WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    const std::string name = path.string();
    std::error_code ec;
    const fs::path folder = path.parent_path();
    if (Status st = CreatePrivateFolders(folder); !st)
        return Status::Fail("Cannot create the folder of file " + name + ": " + st.error());
    fs::path tmp = path;
    tmp += ".tmp";

    int fd = OpenPrivateFile(tmp, O_TRUNC);
    if (fd < 0) return Status::Fail("Cannot write file " + tmp.string() + ": " + std::strerror(errno));
    // A leftover .tmp of an older build may have kept a wider mode.
    int failure = ::fchmod(fd, 0600) == 0 ? 0 : errno;
    std::size_t done = 0;
    while (!failure && done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from what was done.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failure = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename makes it the file.
    if (!failure && ::fsync(fd) != 0) failure = errno;
    // close can report a late write error too, but the first failure is the one kept.
    if (::close(fd) != 0 && !failure) failure = errno;
    if (failure) {
        fs::remove(tmp, ec);
        return Status::Fail("Cannot write file " + tmp.string() + ": " + std::strerror(failure));
    }
    // The temporary file lies in the same folder, hence normally on the same file system, where
    // rename replaces the target in one step.
    fs::rename(tmp, path, ec);
    if (ec) {
        // Taken before remove, which overwrites ec.
        std::string why = ec.message();
        fs::remove(tmp, ec);
        return Status::Fail("Cannot replace file " + name + " with " + tmp.string() + ": " + why);
    }
    // Make the rename itself durable; a failure here loses nothing already written.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

namespace {
int g_lockFd = -1;
}

Status HoldFolderLock(const fs::path& folder) {
    // A process holds one lock at most; once it has it, further calls succeed without looking at
    // folder.
    if (g_lockFd >= 0) return {};
    const fs::path file = folder / "parrox.lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Status::Fail(fmt::format("Cannot use the data folder {}: cannot create its lock file ({})",
                                        folder.string(), std::strerror(errno)));
    // LOCK_NB makes a lock held elsewhere fail with EWOULDBLOCK instead of waiting; a signal only
    // causes another try.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Status::Fail(fmt::format("The data folder {} is in use by another copy of the game; only one may "
                                            "run on a data folder at a time (quit it, or choose another folder with "
                                            "--data-dir)",
                                            folder.string()));
        return Status::Fail(fmt::format("Cannot lock the data folder {}: {}", folder.string(), std::strerror(err)));
    }
    g_lockFd = fd;  // kept open: the lock lasts as long as the process
    return {};
}

void ReleaseFolderLock() {
    if (g_lockFd < 0) return;
    ::close(g_lockFd);
    // Back to -1, so that HoldFolderLock can take a lock again.
    g_lockFd = -1;
}
