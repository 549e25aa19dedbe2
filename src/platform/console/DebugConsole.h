#pragma once
// The in-game debug console: a viewer of the game's log for developers on a device.
// Started on demand (a remote switch), it shows a small "控制台" tab at the left edge, below
// the top row of buttons; the trigger opens a full-screen viewer: the newest lines first in a scrollable
// list that follows new lines while it is scrolled to the end, a filter by level (each
// filter shows its count), clear and close; a tapped line is shown whole, with its
// context, in the pane below the list.
//
// The console keeps the newest kMaxLines lines from the moment KeepLog (or Init) is first
// called; lines from any thread are kept, the viewer is main thread only. The console's
// object survives scene loads; an engine reset takes it (Init makes a new one).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace DebugConsole {

inline constexpr size_t kMaxLines = 2000;

struct Line {
    std::uint64_t seq = 0;  // counts every line kept since the process started
    LogLevel level = LogLevel::Log;
    std::string time;       // local "HH:mm:ss"
    std::string message;
    std::string context;
};

// Starts keeping the log (idempotent).
void KeepLog();
// Starts the console if none runs; true when this call made it.
bool Init();
bool IsInitialized();

void Open();
void Close();
bool IsOpen();

// What the viewer shows; its filter by level.
void SetLevelShown(LogLevel level, bool shown);
bool LevelShown(LogLevel level);

// The kept lines, oldest first, and how many there are of a level.
std::vector<Line> Lines();
int Count(LogLevel level);
void ClearLines();

}  // namespace DebugConsole
