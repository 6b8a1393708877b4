/*
 * Records what enabled steps change on the metadata record and strips items according to the
 * chosen mode.
 */
#include "engine/ImageMetadata.h"

namespace tolvane {

void NoteStepEffects(ImageMetadata& metadata, const TransformSettings& transform,
                     const AdjustmentSettings& adjustment) {
    // Uses the same angle range that ApplyRotation acts on; any other angle leaves the orientation
    // as it was.
    const bool turned = transform.doImageRotation && transform.imageRotation >= 1 && transform.imageRotation <= 359;
    if (turned || transform.doImageFlipHorizontal || transform.doImageFlipVertical) metadata.orientationReset = true;
    if (adjustment.doImageGreyscale || adjustment.doImageThreshold || adjustment.doImageDither)
        metadata.coloursReduced = true;
}

void KeepOnly(ImageMetadata& metadata, MetadataMode mode) {
    if (mode == MetadataMode::All) return;
    metadata.exif.clear();
    metadata.xmp.clear();
    metadata.texts.clear();
    if (mode == MetadataMode::ProfileAndDensity) return;
    // Any mode other than All and ProfileAndDensity, None included, clears the whole record.
    metadata = ImageMetadata{};
}

}  // namespace tolvane
