/*
 * Builds one JSON object per input by hand and appends it, with its line end, to a report file.
 * ReportLineText escapes each string field through AppendJsonString and writes the numbers as they
 * are. RunReport::Write loops over write calls until the whole line is written. The file
 * descriptor is the only state: a RunReport that was never opened, or failed to open, refuses
 * every write.
 */
#include "engine/RunReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "settings/FailureText.h"

namespace tolvane {

namespace {

// Length of the UTF-8 sequence starting at `at`, 0 when it is not a valid one.
size_t Utf8Length(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte picks the length: below 0x80 is one byte, 110xxxxx two, 1110xxxx three,
    // 11110xxx four; a continuation byte or a byte from 0xF8 up gives 0. For example, 0xC3 >> 5 is
    // 6, so the length is 2.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8Length(text, i);
        // Quote and backslash are single valid bytes, so they are tested before the UTF-8 branch,
        // which would copy them raw.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c != 0x7F && length > 0) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        }
        ++i;
    }
    out += '"';
}

std::string_view OutcomeWord(FileOutcome outcome) {
    switch (outcome) {
        case FileOutcome::Converted: return "converted";
        case FileOutcome::Skipped: return "skipped";
        case FileOutcome::Failed: return "failed";
        // Converting breaks out to the return below, which also catches any value outside the
        // enum.
        case FileOutcome::Converting: break;
    }
    return "converting";
}

}  // namespace

std::string ReportLineText(const ReportLine& line) {
    // A line without a failure reads a default Failure, so reason_text comes out empty and reason
    // is the name of the default id.
    const Failure none;
    const Failure& failure = line.failure ? *line.failure : none;
    std::string text = "{\"input\":";
    AppendJsonString(text, line.input);
    text += ",\"output\":";
    AppendJsonString(text, line.output);
    text += ",\"outcome\":";
    AppendJsonString(text, OutcomeWord(line.outcome));
    text += ",\"reason\":";
    AppendJsonString(text, FailureName(failure.id));
    text += ",\"reason_text\":";
    AppendJsonString(text, failure ? FailureText(failure) : std::string());
    text += ",\"bytes\":" + std::to_string(line.bytes);
    text += ",\"milliseconds\":" + std::to_string(line.milliseconds) + "}";
    return text;
}

RunReport::~RunReport() {
    if (fd_ >= 0) ::close(fd_);
}

bool RunReport::Open(const std::string& path) {
    // O_TRUNC empties a report left by an earlier run, O_APPEND puts every write at the end, and
    // the 0666 mode is narrowed by the umask.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

bool RunReport::Write(const ReportLine& line) {
    if (fd_ < 0) return false;
    const std::string text = ReportLineText(line) + '\n';
    // One write for the whole line: what a killed process leaves is whole
    // lines. A write cut short by a full disk is finished as far as it goes.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd_, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write that returns zero or fails for any reason other than EINTR ends the line with
        // false; bytes already written stay in the file.
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

}  // namespace tolvane
