#pragma once
// A failure in words: the catalogue's text of group "Failure" under the id's
// name, with %s1% the argument, %s2% the second argument and %s3% the
// system's text for the error number.

#include <string>

#include "platform/Failure.h"
#include "settings/MessageCatalogue.h"

namespace tolvane {

inline constexpr const char* kFailureGroup = "Failure";

std::string WordFailure(const MessageCatalogue& catalogue, const Failure& failure);

// In the built-in English: the console's lines, the --report file, the
// debug account.
std::string FailureText(const Failure& failure);

}  // namespace tolvane
