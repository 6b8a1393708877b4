/*
 * Runs the update check: decides whether an automatic check is due, fetches the version text
 * through WebGetText, parses it, compares it with kVersionNumber, and reports the result through
 * UpdatePrompts. AutoCheckForUpdate goes through AutoCheckDue to CheckForUpdate, which is
 * FetchNewestVersion followed by ReportNewestVersion. The only stored state is general.updateDate,
 * counted in seconds, which the schedule reads and moves forward.
 */
#include "update/UpdateCheck.h"

namespace tolvane {

#ifndef TOLVANE_UPDATE_CHECK
// When the build does not define the option, checking is built in.
#define TOLVANE_UPDATE_CHECK 1
#endif

bool UpdateCheckBuiltIn() { return TOLVANE_UPDATE_CHECK != 0; }

int UpdateIntervalDays(int32_t updateRange) {
    switch (updateRange) {
        case 0: return 1;
        case 1: return 7;
        case 2: return 30;
        case 3: return 90;
        case 4: return 180;
        default: return 30;
    }
}

// For example, " +123abc" gives 123, "-7" gives -7, and "abc" gives 0.
int ParseVersionNumber(const std::string& text) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos) return 0;
    int sign = 1;
    if (text[at] == '+' || text[at] == '-') {
        if (text[at] == '-') sign = -1;
        ++at;
    }
    long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > 1000000000) break;  // far beyond any version, and no overflow
    }
    return static_cast<int>(sign * value);
}

int FetchNewestVersion(const UpdateServer& server) {
    WaitClock& clock = server.clock ? *server.clock : SystemWaitClock();
    return ParseVersionNumber(WebGetText(server.dataAddress, ProductTitle(), clock));
}

UpdateOutcome CheckForUpdate(UpdatePrompts& prompts, const UpdateServer& server) {
    return ReportNewestVersion(FetchNewestVersion(server), prompts, server);
}

UpdateOutcome ReportNewestVersion(int newest, UpdatePrompts& prompts, const UpdateServer& server) {
    // Empty or non-numeric text also parses to 0, so any unusable answer counts as a connection
    // problem.
    if (newest == 0) {
        prompts.ShowMessage(MessageBoxKind::Error, {"Msg", "Error"}, {"Msg", "Internet connection problems"});
        return UpdateOutcome::ConnectionProblem;
    }
    // An equal version counts as no update.
    if (newest <= kVersionNumber) {
        prompts.ShowMessage(MessageBoxKind::Information, {"Msg", "No Update"}, {"Msg", "No Update Text"});
        return UpdateOutcome::NoUpdate;
    }
    if (prompts.Ask({"Msg", "New Update"}, {"Msg", "New Update Text"})) prompts.OpenWebPage(server.productPage);
    return UpdateOutcome::NewVersion;
}

bool AutoCheckDue(GeneralSettings& general, int32_t now, UpdatePrompts& prompts, bool& agreed) {
    agreed = false;
    if (general.updateRange == kUpdateRangeNever) return false;
    // Widened to 64 bits so adding up to 180 days of seconds cannot overflow. With updateDate 1000
    // and range 1, dueAt is 605800.
    const int64_t dueAt = int64_t{general.updateDate} + int64_t{UpdateIntervalDays(general.updateRange)} * 86400;
    if (!(dueAt < now)) return false;
    agreed = prompts.Ask({"Msg", "Check for Updates"}, {"Msg", "Ask check for updates"});
    // Moves even when the user declines, so the question does not return until a full interval
    // later.
    general.updateDate = now;
    return true;
}

bool AutoCheckForUpdate(GeneralSettings& general, int32_t now, UpdatePrompts& prompts,
                        const UpdateServer& server) {
    bool agreed = false;
    const bool due = AutoCheckDue(general, now, prompts, agreed);
    if (agreed) CheckForUpdate(prompts, server);
    return due;
}

}  // namespace tolvane
