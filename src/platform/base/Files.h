#pragma once
// Whole-file reads and writes of the game's own files. What the game writes into the data
// folder is the player's own: folders 0700, files 0600.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

// No text asset, table or settings file of the game comes near this; a bigger one is a
// mistake and would only cost memory and start-up time.
inline constexpr std::size_t kMaxTextFileBytes = 16u << 20;

// Reads a whole file, refusing one above maxBytes (the error names the file and both
// sizes). When missing is given, a file that does not exist sets it instead of being an
// error text of its own (the result still fails).
Result<std::string> ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxTextFileBytes,
                                 bool* missing = nullptr);

// Creates the folder and any missing parents with mode 0700; folders that exist are left as
// they are. Fails naming the folder when one cannot be made or is not a folder.
Status CreatePrivateFolders(const std::filesystem::path& folder);

// Creates (or truncates) path with mode 0600 and returns its descriptor, or -1 with errno.
int OpenPrivateFile(const std::filesystem::path& path, int extraFlags);

// Writes bytes to path + ".tmp" (mode 0600, creating missing folders 0700), flushes it to
// disk, then renames it over path: the target is either the old file or the whole new one.
Status WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// One program at a time on a data folder: an advisory lock on "parrox.lock" inside it, held
// until the process ends. Fails when another process holds it (the error says so), or when
// the lock file cannot be made. Tools and tests that open the store directly never take it.
Status HoldFolderLock(const std::filesystem::path& folder);
// Lets go of the lock this process holds (tests).
void ReleaseFolderLock();
