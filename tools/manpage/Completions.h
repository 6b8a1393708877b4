#pragma once
// Shell completions for bash, zsh and fish, written from the option table the
// manual page is written from, so that every option the program reads
// completes, with its keywords where it takes one.

#include <string>
#include <string_view>

namespace tolvane::manpage {

// The completion script for `shell` ("bash", "zsh" or "fish"); false when the
// shell is not one of them.
bool BuildCompletion(std::string_view shell, std::string& script);

}  // namespace tolvane::manpage
