#pragma once
#include <string>

namespace tolvane {

// The real type of a file as its first bytes show it ("PNG", "JPEG/JFIF",
// "ZIP", ...), whatever its name says; "[ERROR] UNRECOGNIZED" when the file
// cannot be read or matches no known signature. Reads at most 20 bytes.
std::string IdentifyFileSignature(const std::string& path);

}  // namespace tolvane
