#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "update/LocalHttpServer.h"
#include "update/UpdateCheck.h"

using namespace tolvane;
using tolvane::test::HttpResponse;
using tolvane::test::LocalHttpServer;

namespace {

class RecordingPrompts : public UpdatePrompts {
public:
    explicit RecordingPrompts(bool answer) : answer_(answer) {}
    void ShowMessage(MessageBoxKind kind, MessageKey title, MessageKey text) override {
        log.push_back(std::string(kind == MessageBoxKind::Error ? "error " : "info ") + Name(title) + " " + Name(text));
    }
    bool Ask(MessageKey title, MessageKey text) override {
        log.push_back("ask " + Name(title) + " " + Name(text));
        return answer_;
    }
    void OpenWebPage(const std::string& address) override { log.push_back("open " + address); }
    std::vector<std::string> log;

private:
    static std::string Name(MessageKey key) { return std::string(key.group) + "/" + key.key; }
    bool answer_;
};

const std::string kProblem = "error Msg/Error Msg/Internet connection problems";
const std::string kNoUpdate = "info Msg/No Update Msg/No Update Text";
const std::string kOffer = "ask Msg/New Update Msg/New Update Text";
const std::string kAskCheck = "ask Msg/Check for Updates Msg/Ask check for updates";
const std::string kPage = "https://tolvane.example.org/tolvane/";

UpdateServer ServerAt(const LocalHttpServer& server) {
    UpdateServer at;
    at.dataAddress = server.Address("/files/tolvane.dat");
    return at;
}

}  // namespace

TEST(CheckForUpdate, OutcomeFollowsTheVersionOnTheServer) {
    struct Case { std::string response; UpdateOutcome outcome; std::vector<std::string> log; };
    const std::vector<Case> cases = {
        {HttpResponse("281"), UpdateOutcome::NewVersion, {kOffer, "open " + kPage}},
        {HttpResponse("281\r\n"), UpdateOutcome::NewVersion, {kOffer, "open " + kPage}},
        {HttpResponse("  281 more"), UpdateOutcome::NewVersion, {kOffer, "open " + kPage}},
        {HttpResponse("280"), UpdateOutcome::NoUpdate, {kNoUpdate}},
        {HttpResponse("100"), UpdateOutcome::NoUpdate, {kNoUpdate}},
        {HttpResponse("2.9"), UpdateOutcome::NoUpdate, {kNoUpdate}},
        {HttpResponse(""), UpdateOutcome::ConnectionProblem, {kProblem}},
        {HttpResponse("abc"), UpdateOutcome::ConnectionProblem, {kProblem}},
        {HttpResponse("404 Not Found", "404 Not Found"), UpdateOutcome::ConnectionProblem, {kProblem}},
    };
    for (const Case& c : cases) {
        LocalHttpServer server(c.response);
        RecordingPrompts prompts(true);
        EXPECT_EQ(CheckForUpdate(prompts, ServerAt(server)), c.outcome) << c.response;
        EXPECT_EQ(prompts.log, c.log) << c.response;
        EXPECT_NE(server.Request().find("User-Agent: Tolvane 2.8\r\n"), std::string::npos);
    }
}

TEST(CheckForUpdate, DecliningTheOfferOpensNothing) {
    LocalHttpServer server(HttpResponse("300"));
    RecordingPrompts prompts(false);
    EXPECT_EQ(CheckForUpdate(prompts, ServerAt(server)), UpdateOutcome::NewVersion);
    EXPECT_EQ(prompts.log, std::vector<std::string>{kOffer});
}

TEST(CheckForUpdate, SilentServerIsAConnectionProblem) {
    class Instant : public WaitClock {
    public:
        int64_t NowMs() override { return now; }
        void SleepMs(int ms) override { now += ms; }
        int64_t now = 0;
    } clock;
    LocalHttpServer server("", LocalHttpServer::Mode::NeverAnswer);
    UpdateServer at = ServerAt(server);
    at.clock = &clock;
    RecordingPrompts prompts(true);
    EXPECT_EQ(CheckForUpdate(prompts, at), UpdateOutcome::ConnectionProblem);
    EXPECT_EQ(prompts.log, std::vector<std::string>{kProblem});
}

TEST(ParseVersionNumber, LeadingDecimalNumber) {
    struct Case { const char* text; int value; };
    const Case cases[] = {{"281", 281}, {" \t28", 28}, {"2.9", 2}, {"+7x", 7}, {"-3", -3},
                          {"", 0}, {"abc", 0}, {"\r\n1", 0}};
    for (const Case& c : cases) EXPECT_EQ(ParseVersionNumber(c.text), c.value) << c.text;
}

TEST(UpdateIntervalDays, TableWithAMonthForUnknownCodes) {
    const int expected[] = {1, 7, 30, 90, 180};
    for (int code = 0; code < 5; ++code) EXPECT_EQ(UpdateIntervalDays(code), expected[code]);
    EXPECT_EQ(UpdateIntervalDays(-1), 30);
    EXPECT_EQ(UpdateIntervalDays(6), 30);
}

TEST(AutoCheckForUpdate, AsksOnlyWhenTheIntervalHasStrictlyPassed) {
    const int32_t now = 1'800'000'000;
    GeneralSettings general;
    general.updateRange = 0;

    general.updateDate = now - 86400;
    RecordingPrompts exactlyADay(true);
    EXPECT_FALSE(AutoCheckForUpdate(general, now, exactlyADay));
    EXPECT_TRUE(exactlyADay.log.empty());
    EXPECT_EQ(general.updateDate, now - 86400);

    general.updateDate = now - 86401;
    RecordingPrompts declined(false);
    EXPECT_TRUE(AutoCheckForUpdate(general, now, declined));
    EXPECT_EQ(declined.log, std::vector<std::string>{kAskCheck});
    EXPECT_EQ(general.updateDate, now);  // moves even on No

    // The next question comes one interval later.
    RecordingPrompts soon(true);
    EXPECT_FALSE(AutoCheckForUpdate(general, now + 86400, soon));
    EXPECT_TRUE(soon.log.empty());
}

TEST(AutoCheckForUpdate, YesRunsTheCheck) {
    LocalHttpServer server(HttpResponse("280"));
    GeneralSettings general;
    general.updateRange = 1;
    general.updateDate = 1000;
    RecordingPrompts prompts(true);
    EXPECT_TRUE(AutoCheckForUpdate(general, 1000 + 7 * 86400 + 1, prompts, ServerAt(server)));
    EXPECT_EQ(prompts.log, (std::vector<std::string>{kAskCheck, kNoUpdate}));
    EXPECT_EQ(general.updateDate, 1000 + 7 * 86400 + 1);
}

TEST(AutoCheckForUpdate, NeverAndFarDates) {
    GeneralSettings general;
    general.updateRange = kUpdateRangeNever;
    general.updateDate = 0;
    RecordingPrompts never(true);
    EXPECT_FALSE(AutoCheckForUpdate(general, INT32_MAX, never));
    EXPECT_TRUE(never.log.empty());
    EXPECT_EQ(general.updateDate, 0);

    // A date near the end of the range must not wrap around into "due".
    general.updateRange = 4;
    general.updateDate = INT32_MAX - 10;
    RecordingPrompts late(false);
    EXPECT_FALSE(AutoCheckForUpdate(general, INT32_MAX, late));
    EXPECT_TRUE(late.log.empty());
}
