#pragma once
// Real ICC profiles made in the tests with the colour library.

#include <string>

namespace tolvane::test {

// A wide-gamut RGB profile: the Adobe RGB (1998) primaries and curve.
std::string WideGamutProfile();

}  // namespace tolvane::test
