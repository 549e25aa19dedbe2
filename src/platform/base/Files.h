#pragma once
// Whole-file writes that a crash cannot leave half done.
#include <filesystem>
#include <string_view>

#include "platform/base/Result.h"

// Writes bytes to path + ".tmp" (creating missing folders), flushes it to disk, then
// renames it over path: the target is either the old file or the whole new one.
Status WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
