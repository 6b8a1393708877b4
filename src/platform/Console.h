#pragma once
// Console output of the console runs. Lines end with CR LF and are written as
// UTF-8 whatever standard output is; the worker threads print through the same
// lock, so lines never interleave.

#include <string_view>

namespace tolvane {

void ConsoleWriteLine(std::string_view text);
// Sets the terminal title; does nothing when standard output is not a terminal.
void ConsoleSetTitle(std::string_view title);
// Waits until a key that yields a character is pressed (or standard input ends).
void ConsoleWaitForKey();

}  // namespace tolvane
