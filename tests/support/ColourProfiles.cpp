/*
 * Builds ICC profiles in memory with Little CMS and hands each one out as its serialised bytes.
 * Each maker creates a profile, frees what it built along the way, and passes the profile to
 * Saved, which serialises and closes it. The swapped-inks profile is made by sampling a
 * CMYK-to-Lab lookup table through a transform from the library's sRGB profile to Lab.
 */
#include "support/ColourProfiles.h"

#include <lcms2.h>

namespace tolvane::test {

namespace {

// The profile's bytes; the profile is closed.
std::string Saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    std::string bytes;
    // The first call, with no buffer, only reports the size; the second writes into a buffer of
    // that size. A null profile or a failed save gives an empty string, and the profile is closed
    // either way.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size)) {
        bytes.resize(size);
        cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    if (profile) cmsCloseProfile(profile);
    return bytes;
}

}  // namespace

std::string WideGamutProfile() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return Saved(profile);
}

std::string SrgbProfile() { return Saved(cmsCreate_sRGBProfile()); }

std::string SwappedInksProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // The table has 9 grid points on each of the 4 ink axes, 9^4 = 6561 entries, and each entry
    // gives 3 Lab outputs.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, table);
    const auto sample = [](const cmsUInt16Number in[], cmsUInt16Number out[], void* transform) -> cmsInt32Number {
        // Each grid point is turned into RGB by the black factor, with cyan and magenta wired to
        // the swapped channels. Full cyan alone, {65535, 0, 0, 0}, gives black 1 and rgb {1, 0,
        // 1}.
        const double black = 1 - in[3] / 65535.0;
        const double rgb[3] = {(1 - in[1] / 65535.0) * black, (1 - in[0] / 65535.0) * black,
                               (1 - in[2] / 65535.0) * black};
        cmsCIELab colour;
        cmsDoTransform(transform, rgb, &colour, 1);
        // The colour is encoded as version 2 Lab, to match the profile version set above.
        cmsFloat2LabEncodedV2(out, &colour);
        return TRUE;
    };
    cmsStageSampleCLut16bit(table, sample, toLab, 0);
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return Saved(profile);
}

}  // namespace tolvane::test
