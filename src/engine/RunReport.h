#pragma once
// A record of a run for scripts: one JSON object per line (JSON Lines) for
// each input, written as each file is done, so that a run killed half-way
// leaves the lines of the files it finished, each one whole:
//
//   {"input":"a.png","output":"out/a.jpg","outcome":"converted","reason":"",
//    "reason_text":"","bytes":18234,"milliseconds":41}
//
// "outcome" is "converted", "skipped" (its output exists) or "failed";
// "reason" is the failure's stable name (see platform/Failure.h) and
// "reason_text" its English words. Paths are the bytes the system gave,
// as JSON strings (bytes that are not UTF-8 as \u00XX escapes of each byte).

#include <cstdint>
#include <string>
#include <string_view>

#include "inputs/ProgressState.h"
#include "platform/Failure.h"

namespace tolvane {

struct ReportLine {
    std::string_view input;
    std::string_view output;
    FileOutcome outcome = FileOutcome::Converted;
    const Failure* failure = nullptr;
    uint64_t bytes = 0;
    int64_t milliseconds = 0;
};

// The line's text, without its line end.
std::string ReportLineText(const ReportLine& line);

class RunReport {
public:
    RunReport() = default;
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;
    ~RunReport();

    // Creates or empties the file. False, with errno set, when it cannot.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Appends one whole line in one write. False when the disk refused it;
    // the run goes on, the report is then incomplete.
    bool Write(const ReportLine& line);

private:
    int fd_ = -1;
};

}  // namespace tolvane
