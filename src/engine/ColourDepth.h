#pragma once
// The last step before writing: the bitmap at the depth the output gets.
// See Bitmap.h for the rules every step follows.

#include "formats/Bitmap.h"
#include "engine/ConversionJob.h"

namespace tolvane {

// The depth a file is written at: the run's setting, or when that is
// automatic, the format's allowed depth nearest to the depth loaded.
int32_t ChooseOutputBpp(const RunChoices& choices, int32_t sourceBpp);

// A transparent image for a format that carries no transparency, flattened
// onto white; every other image passes as it is.
Bitmap FlattenUnlessKept(Bitmap bitmap, const std::string& extension);

// When the run's depth is automatic, first sets `file.outputBpp` to the
// format's allowed depth nearest to the depth the file had when loaded.
// A depth the step cannot make gives an empty bitmap.
Bitmap ApplyColourDepth(Bitmap bitmap, const RunChoices& choices, ConversionFile& file);

}  // namespace tolvane
