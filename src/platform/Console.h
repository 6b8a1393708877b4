#pragma once
// Console output of the console runs: UTF-8 lines ended by LF. Errors and
// warnings go to standard error, everything else to standard output, so a
// pipe gets the results and the terminal still shows what went wrong. The
// worker threads print through the same lock, so lines never interleave. On
// a terminal, control characters are shown escaped (see Text.h).

#include <string_view>

namespace tolvane {

void ConsoleWriteLine(std::string_view text);
// An "Error: ..." or "Warning: ..." line, on standard error.
void ConsoleWriteError(std::string_view text);
// The self-updating status line at the bottom of a terminal, on standard
// error; it is shown only when standard error is a terminal, so nothing of
// it reaches a pipe or a file. A printed line erases it first; the next
// ShowStatus draws it again. Cut to the terminal's width.
bool ConsoleHasStatusLine();
void ConsoleShowStatus(std::string_view text);
void ConsoleClearStatus();
// Waits until a key that yields a character is pressed (or standard input ends).
void ConsoleWaitForKey();

}  // namespace tolvane
