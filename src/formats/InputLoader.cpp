#include "formats/InputLoader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "formats/InputReaders.h"
#include "platform/FileSystem.h"

namespace tolvane {

namespace {

Failure RefusalReason(PictureVerdict verdict) {
    switch (verdict) {
        case PictureVerdict::Accepted: return {};
        case PictureVerdict::Unreadable: return MakeFailure(FailureId::CannotRead, {}, EIO);
        case PictureVerdict::NotAPicture: return MakeFailure(FailureId::NotAPicture);
        case PictureVerdict::Damaged: return MakeFailure(FailureId::Damaged, "the image header is invalid");
        case PictureVerdict::TooLarge: return MakeFailure(FailureId::TooLarge, "more pixels than the limit");
        case PictureVerdict::Implausible:
            return MakeFailure(FailureId::Damaged, "the data is too short for the declared size");
        case PictureVerdict::FileTooLarge: return MakeFailure(FailureId::TooLarge, "the file is beyond the size limit");
    }
    return MakeFailure(FailureId::Damaged, "the image header is invalid");
}

// A check or decoder that refused the file: `otherwise`, unless the code
// that reads the kind lives in a module that could not be loaded.
Failure DecodeFailure(const InputReader* reader, Failure otherwise) {
    if (reader && reader->available && !reader->available()) return MakeFailure(FailureId::ModuleMissing, "codec");
    return otherwise;
}

// The row of the file's first bytes; leaves the file's offset where it was.
const InputReader* RecogniseFile(int fd) {
    uint8_t head[kRecogniseBytes] = {};
    ssize_t got = 0;
    do got = pread(fd, head, sizeof head, 0);
    while (got < 0 && errno == EINTR);
    return got > 0 ? RecogniseInput(head, static_cast<size_t>(got)) : nullptr;
}

}  // namespace

Bitmap DecodeCheckedPicture(std::vector<uint8_t>& bytes, const PictureLimits& limits, ImageMetadata* metadata,
                            Failure* failure, const std::string& path) {
    PictureFacts facts;
    const PictureVerdict verdict = CheckPictureBytes(bytes.data(), bytes.size(), &facts, limits);
    if (verdict != PictureVerdict::Accepted) {
        NoteFailure(failure, DecodeFailure(facts.reader, RefusalReason(verdict)));
        return Bitmap();
    }
    if (const InputReader* named = InputReaderOfName(path); named && named != facts.reader) {
        NoteFailure(failure, MakeFailure(FailureId::WrongKind));
        return Bitmap();
    }
    Failure reason;
    Bitmap bitmap = facts.reader->decode(bytes, 0, limits, metadata, &reason);
    if (!bitmap)
        NoteFailure(failure, reason ? reason
                                    : DecodeFailure(facts.reader, MakeFailure(FailureId::Damaged,
                                                                              "the picture cannot be decoded")));
    return bitmap;
}

Bitmap LoadCheckedInput(const std::string& path, ImageMetadata* metadata, Failure* failure) {
    const InputReader* named = InputReaderOfName(path);
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, &size);
    if (fd < 0) {
        NoteFailure(failure, OpenFailure(errno));
        return Bitmap();
    }
    // A row that reads in pieces judges every file named for it, whatever
    // its first bytes; a file of its kind named for another is refused.
    const InputReader* shown = RecogniseFile(fd);
    const InputReader* reader = named ? named : shown;
    if (reader && reader->loadFile) return reader->loadFile(fd, size, metadata, failure);
    if (shown && shown->loadFile) {
        close(fd);
        NoteFailure(failure, MakeFailure(FailureId::WrongKind));
        return Bitmap();
    }
    const PictureLimits limits = InputPictureLimits();
    std::vector<uint8_t> bytes;
    bool read = false;
    if (size <= limits.maxFileBytes) {
        bytes.resize(static_cast<size_t>(size));
        // A file that shrank while it was read is checked as it is now.
        bytes.resize(ReadFully(fd, bytes.data(), bytes.size()));
        read = true;
    }
    close(fd);
    if (!read) {
        NoteFailure(failure, RefusalReason(PictureVerdict::FileTooLarge));
        return Bitmap();
    }
    return DecodeCheckedPicture(bytes, limits, metadata, failure, path);
}

}  // namespace tolvane
