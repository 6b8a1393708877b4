#pragma once
// Metadata added to complete files whose writer leaves it out: pure edits of
// the bytes, each answering false (the bytes untouched) when the file is not
// laid out as expected.

#include <cstdint>
#include <string>

namespace tolvane {

// The colour space a JP2 file declares: 16 sRGB, 17 grey, 0 when unknown.
int Jp2ColourSpace(const std::string& jp2);

// Replaces the JP2 header's colour box (colr) by the ICC profile (when not
// empty) and adds a capture resolution (when not 0, in dots per metre).
bool AddJp2Boxes(std::string& jp2, const std::string& iccProfile, uint32_t dotsPerMetreX,
                 uint32_t dotsPerMetreY);

}  // namespace tolvane
