/*
 * Maps each FailureId except None to its stable report name through a constant table. From the
 * same table it derives, at compile time, the id list that AllFailureIds hands out, so both follow
 * the table's row order.
 */
#include "platform/Failure.h"

#include <array>
#include <utility>

namespace tolvane {

namespace {

// One row per id; the names are what scripts read in a --report file, so a
// name, once shipped, stays.
constexpr std::array<std::pair<FailureId, std::string_view>, 20> kNames{{
    {FailureId::CannotOpen, "cannot-open"},
    {FailureId::CannotRead, "cannot-read"},
    {FailureId::WrongKind, "wrong-kind"},
    {FailureId::NotAPicture, "not-a-picture"},
    {FailureId::FormatNotEnabled, "format-not-enabled"},
    {FailureId::Damaged, "damaged"},
    {FailureId::TooLarge, "too-large"},
    {FailureId::MemoryLimit, "memory-limit"},
    {FailureId::OutOfMemory, "out-of-memory"},
    {FailureId::StepFailed, "step-failed"},
    {FailureId::ModuleMissing, "module-missing"},
    {FailureId::CannotWrite, "cannot-write"},
    {FailureId::WriterFailed, "writer-failed"},
    {FailureId::CannotPlace, "cannot-place"},
    {FailureId::NameLeavesFolder, "name-leaves-folder"},
    {FailureId::ReplacesLaterInput, "replaces-input"},
    {FailureId::PathTooLong, "path-too-long"},
    {FailureId::EmptyFile, "empty-file"},
    {FailureId::NotFound, "not-found"},
    {FailureId::Unknown, "unknown"},
}};

// Built from kNames at compile time, so the id list cannot drift from the name table.
constexpr std::array<FailureId, kNames.size()> kIds = [] {
    std::array<FailureId, kNames.size()> ids{};
    for (size_t i = 0; i < kNames.size(); ++i) ids[i] = kNames[i].first;
    return ids;
}();

}  // namespace

// A linear search over twenty rows; None has no row and yields an empty view.
std::string_view FailureName(FailureId id) {
    for (const auto& [row, name] : kNames)
        if (row == id) return name;
    return {};
}

// The span refers to static storage, so it stays valid for the program's whole life.
std::span<const FailureId> AllFailureIds() { return kIds; }

}  // namespace tolvane
