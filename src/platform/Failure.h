#pragma once
// Why a file was not converted, as the code that found out says it: an id and
// its arguments, never a sentence. Every layer can set one (a reader in
// formats/, a step or writer in engine/, the run, the gathering); the front
// ends word it: the console and the --report file in English through the
// built-in texts, the desktop through the message catalogue, both under the
// group "Failure" with the id's name as key (see settings/FailureText.h).
// Tests compare ids, not texts.
//
// Rules shared by everyone who sets one:
// - set it where the fault is detected, once; a caller that sees a failure
//   already set passes it up and adds nothing;
// - `error` is the errno of the system call that failed, 0 when none did;
// - `argument` and `second` are data (a format, a step, a size, a path),
//   except for the few words of detail of Damaged and TooLarge, which the
//   checks and libraries give only in English;
// - std::bad_alloc, and nothing else, is OutOfMemory.

#include <cerrno>
#include <span>
#include <string>
#include <string_view>

namespace tolvane {

enum class FailureId {
    None,
    CannotOpen,          // error: errno of open/stat
    CannotRead,          // error: errno of read, 0 when the file ended early
    WrongKind,           // the content is not of the kind its extension names
    NotAPicture,         // of no kind a reader knows
    FormatNotEnabled,    // argument: the input format ("jpg"), not among those the run reads
    Damaged,             // argument: what is wrong, as the check or the decoder says it
    TooLarge,            // argument: what is beyond its limit ("more pixels than the limit")
    MemoryLimit,         // argument: what the picture needs, second: the limit (both as "1.2 GB")
    OutOfMemory,         // std::bad_alloc
    StepFailed,          // argument: the step ("rotation", "resize", ...)
    ModuleMissing,       // argument: the program module ("overlay", "codec")
    CannotWrite,         // error: errno of creating or writing the temporary output
    WriterFailed,        // argument: the output format, which refused the picture
    CannotPlace,         // error: errno of moving the output into place; argument: the output path
    NameLeavesFolder,    // argument: the expanded name
    ReplacesLaterInput,  // argument: the output path, an input not yet converted
    PathTooLong,         // the path is longer than the system allows (ENAMETOOLONG)
    EmptyFile,           // a named input of 0 bytes
    NotFound,            // a named input that does not exist
    Unknown,             // a failure nobody described: a fault of the program
};

struct Failure {
    FailureId id = FailureId::None;
    std::string argument;
    std::string second;
    int error = 0;

    explicit operator bool() const { return id != FailureId::None; }
    bool operator==(const Failure&) const = default;
};

inline Failure MakeFailure(FailureId id, std::string argument = {}, int error = 0) {
    return Failure{id, std::move(argument), {}, error};
}

// A file that could not be opened: CannotOpen with the error, or
// PathTooLong, which names no error a user can act on otherwise.
inline Failure OpenFailure(int error) {
    return error == ENAMETOOLONG ? MakeFailure(FailureId::PathTooLong) : MakeFailure(FailureId::CannotOpen, {}, error);
}

// The id's stable name: the --report file's "reason" and the catalogue key.
// "cannot-open", "damaged", ...; "" for None.
std::string_view FailureName(FailureId id);

// Every id but None, in declaration order (for tables and tests).
std::span<const FailureId> AllFailureIds();

// Sets `*target` once: a failure already set, the one found first, stays.
inline void NoteFailure(Failure* target, Failure failure) {
    if (target && !*target) *target = std::move(failure);
}

}  // namespace tolvane
