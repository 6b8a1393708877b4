#pragma once
// What the process answers to the shell that started a console run.

namespace tolvane {

inline constexpr int kExitSuccess = 0;     // every gathered file converted, or nothing to convert
inline constexpr int kExitSomeFailed = 1;  // converted, but at least one file failed
inline constexpr int kExitUsage = 2;       // a usage or check error: nothing was converted

// A run stopped by a signal answers as the shells report a process the
// signal ended.
constexpr int ExitForSignal(int signal) { return 128 + signal; }

}  // namespace tolvane
