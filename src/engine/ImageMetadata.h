#pragma once
// What the conversion's steps and settings do to the metadata record
// (formats/ImageMetadata.h).

#include "formats/ImageMetadata.h"
#include "settings/ConversionSettings.h"
#include "settings/SettingValues.h"

namespace tolvane {

// Notes what the steps that `settings` switch on do to the items: a turn or
// flip resets the orientation, greyscale, threshold and dither reduce the
// colours.
void NoteStepEffects(ImageMetadata& metadata, const TransformSettings& transform,
                     const AdjustmentSettings& adjustment);

// Drops what `mode` does not keep.
void KeepOnly(ImageMetadata& metadata, MetadataMode mode);

}  // namespace tolvane
