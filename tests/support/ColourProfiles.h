#pragma once
// Real ICC profiles made in the tests with the colour library.

#include <string>

namespace tolvane::test {

// A wide-gamut RGB profile: the Adobe RGB (1998) primaries and curve.
std::string WideGamutProfile();

// The colour library's own sRGB profile.
std::string SrgbProfile();

// A CMYK input profile no plain formula would match: cyan ink takes green
// away and magenta red, the other way round from real inks.
std::string SwappedInksProfile();

}  // namespace tolvane::test
