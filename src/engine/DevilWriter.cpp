#include <IL/il.h>
#include <IL/ilu.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "engine/ImageWriters.h"
#include "engine/LibraryMessages.h"

namespace tolvane {

namespace {

// DevIL keeps one current image and its settings in library globals, so only
// one thread may use it at a time. The lock guards the library, not any state
// of ours; the program's entry initialises it, and doing so again is harmless.
std::unique_lock<std::mutex> LockDevil() {
    static std::mutex devil;
    static std::once_flag initialised;
    std::unique_lock<std::mutex> lock(devil);
    std::call_once(initialised, [] {
        ilInit();
        iluInit();
    });
    return lock;
}

// DevIL opens files itself and ignores write errors. Its output is routed
// through these into the pending file's stream instead, whose errors the
// pending file checks when it closes. Only used under the DevIL lock.
FILE*& DevilTarget() {
    static FILE* target = nullptr;
    return target;
}
ILHANDLE ILAPIENTRY OpenTarget(ILconst_string) { return DevilTarget(); }
void ILAPIENTRY CloseTarget(ILHANDLE) {}
ILint ILAPIENTRY PutTarget(ILubyte value, ILHANDLE handle) {
    return std::fputc(value, static_cast<FILE*>(handle)) == EOF ? IL_EOF : value;
}
ILint ILAPIENTRY SeekTarget(ILHANDLE handle, ILint offset, ILint origin) {
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
ILint ILAPIENTRY TellTarget(ILHANDLE handle) { return static_cast<ILint>(std::ftell(static_cast<FILE*>(handle))); }
ILint ILAPIENTRY WriteTarget(const void* data, ILuint size, ILuint count, ILHANDLE handle) {
    return static_cast<ILint>(std::fwrite(data, size, count, static_cast<FILE*>(handle)));
}

struct DevilImage {
    ILuint name = 0;
    DevilImage() {
        ilGenImages(1, &name);
        ilBindImage(name);
    }
    ~DevilImage() { ilDeleteImages(1, &name); }
    DevilImage(const DevilImage&) = delete;
    DevilImage& operator=(const DevilImage&) = delete;
};

// DevIL keeps its errors on a stack of its own instead of printing them;
// they go to the library messages, and the stack is left empty for the next
// image.
bool PassOnErrors(bool ok) {
    for (ILenum error = ilGetError(); error != IL_NO_ERROR; error = ilGetError()) {
        const char* text = iluErrorString(error);
        ReportLibraryMessage("DevIL", text ? text : std::to_string(error));
    }
    return ok;
}

}  // namespace

bool WriteWithDevil(FIBITMAP* bitmap, int devilType, PendingFile& pending) {
    if (!bitmap || FreeImage_GetImageType(bitmap) != FIT_BITMAP) return false;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    if (bpp != 24 && bpp != 32) return false;
    const unsigned channels = bpp == 32 ? 4 : 3;
    const ILenum format = bpp == 32 ? IL_BGRA : IL_BGR;
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[rowBytes * height]);
    if (!buffer) return false;
    FreeImage_ConvertToRawBits(buffer.get(), bitmap, static_cast<int>(rowBytes), bpp, FI_RGBA_RED_MASK,
                               FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);

    const auto lock = LockDevil();
    DevilImage image;
    const ILubyte depth = static_cast<ILubyte>(ilGetInteger(IL_IMAGE_DEPTH));
    if (!ilTexImage(width, height, depth, static_cast<ILubyte>(channels), format, IL_UNSIGNED_BYTE, buffer.get()))
        return PassOnErrors(false);
    if (devilType == IL_DDS && !iluBuildMipmaps()) return PassOnErrors(false);
    DevilTarget() = pending.stream();
    ilSetWrite(OpenTarget, CloseTarget, PutTarget, SeekTarget, TellTarget, WriteTarget);
    ilEnable(IL_FILE_OVERWRITE);
    const bool saved = ilSave(static_cast<ILenum>(devilType), pending.path().c_str()) != IL_FALSE;
    ilResetWrite();
    DevilTarget() = nullptr;
    return PassOnErrors(saved) && !std::ferror(pending.stream());
}

}  // namespace tolvane
