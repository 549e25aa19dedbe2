#pragma once
// Packs level texts into a content bundle; used by the build's bundle packer and by tests.
#include <filesystem>

#include "platform/base/Result.h"

namespace BundleWriter {

// Every *.txt file directly in folder, sorted by name, stored (uncompressed) under its
// file name.
// The archive carries fixed timestamps, so the same inputs give the same bytes.
// Written to a temporary file beside out and renamed over it; out's folder is created.
Status Pack(const std::filesystem::path& folder, const std::filesystem::path& out);

}  // namespace BundleWriter
