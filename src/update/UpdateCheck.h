#pragma once
// Asking the maker's server for the newest version number, on demand and on
// the automatic schedule. Nothing is downloaded: a newer version only earns
// the offer to open the product page.

#include <cstdint>
#include <string>

#include "settings/ConversionSettings.h"
#include "settings/ProgramIdentity.h"
#include "update/WebGetText.h"

namespace tolvane {

// A user-visible text by its catalogue group and key.
struct MessageKey {
    const char* group;
    const char* key;
};

enum class MessageBoxKind { Error, Information };

// What the check shows and opens; the desktop provides it, tests record it.
class UpdatePrompts {
public:
    virtual ~UpdatePrompts() = default;
    virtual void ShowMessage(MessageBoxKind kind, MessageKey title, MessageKey text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Ask(MessageKey title, MessageKey text) = 0;
    virtual void OpenWebPage(const std::string& address) = 0;
};

// Where the check asks and what it offers; tests point it at a local server.
struct UpdateServer {
    std::string dataAddress = kUpdateDataAddress;
    std::string productPage = kProductPageAddress;
    WaitClock* clock = nullptr;  // the system clock when null
};

inline constexpr int32_t kUpdateRangeNever = 5;

// Whether this build checks at all (the TOLVANE_UPDATE_CHECK build option).
// Distribution packages build without: their package manager brings updates.
bool UpdateCheckBuiltIn();

// Days between automatic checks for an Update Range code; any unknown code
// counts as a month. Meaningless for kUpdateRangeNever.
int UpdateIntervalDays(int32_t updateRange);

// The leading decimal number of a text: blanks and tabs skipped, an optional
// sign, digits up to the first other character; 0 when there are none.
int ParseVersionNumber(const std::string& text);

enum class UpdateOutcome { ConnectionProblem, NoUpdate, NewVersion };

// Fetches the newest version number, tells the user and, for a newer
// version, offers to open the product page.
UpdateOutcome CheckForUpdate(UpdatePrompts& prompts, const UpdateServer& server = {});
// The two halves of CheckForUpdate: the fetch, which may wait for the
// server (0 when no number came), and telling the user, which does not.
int FetchNewestVersion(const UpdateServer& server);
UpdateOutcome ReportNewestVersion(int newest, UpdatePrompts& prompts, const UpdateServer& server);

// The schedule of AutoCheckForUpdate alone: true when a check was due, with
// `agreed` telling whether the user wants it; the date moves to now then.
bool AutoCheckDue(GeneralSettings& general, int32_t now, UpdatePrompts& prompts, bool& agreed);

// At start-up: when the chosen interval has passed since the last automatic
// check (strictly), asks whether to check; either way the date moves to now
// so the question comes back one interval later. True when the check was due.
bool AutoCheckForUpdate(GeneralSettings& general, int32_t now, UpdatePrompts& prompts,
                        const UpdateServer& server = {});

}  // namespace tolvane
