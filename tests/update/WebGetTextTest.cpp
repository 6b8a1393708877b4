#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "update/LocalHttpServer.h"
#include "update/WebGetText.h"

using namespace tolvane;
using tolvane::test::HttpResponse;
using tolvane::test::LocalHttpServer;

namespace {

// Time passes only when the client waits, so a ten-second bound costs nothing.
class FakeWaitClock : public WaitClock {
public:
    int64_t NowMs() override { return now; }
    void SleepMs(int ms) override {
        now += ms;
        ++sleeps;
        if (ms != kPollIntervalMs) oddSleep = true;
    }
    int64_t now = 1000;
    int sleeps = 0;
    bool oddSleep = false;
};

// A port on 127.0.0.1 that nobody listens on.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace

TEST(SplitWebAddress, HostPortAndPath) {
    struct Case { const char* address; bool ok; const char* host; int port; const char* path; };
    const Case cases[] = {
        {"http://tolvane.example.org/files/tolvane.dat", true, "tolvane.example.org", 80, "/files/tolvane.dat"},
        {"https://host:8080/a/b", true, "host", 8080, "/a/b"},
        {"http://host", true, "host", 80, "/"},
        {"http://host:81", true, "host", 81, "/"},
        {"http://host/x.dat?x=1&y=2", true, "host", 80, "/x.dat"},
        {"http://host/x.dat#part", true, "host", 80, "/x.dat"},
        {"http://user:secret@host:99/p", true, "host", 99, "/p"},
        {"host/p", true, "host", 80, "/p"},
        {"http://[::1]:8080/p", true, "::1", 8080, "/p"},
        {"", false, "", 0, ""},
        {"http:///p", false, "", 0, ""},
        {"http://host:/p", false, "", 0, ""},
        {"http://host:0/p", false, "", 0, ""},
        {"http://host:65536/p", false, "", 0, ""},
        {"http://host:8o/p", false, "", 0, ""},
        {"http://host/p\r\nX-Evil: 1", false, "", 0, ""},
        {"http://host/a b", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        WebAddress out;
        ASSERT_EQ(SplitWebAddress(c.address, out), c.ok) << c.address;
        if (!c.ok) continue;
        EXPECT_EQ(out.host, c.host) << c.address;
        EXPECT_EQ(out.port, c.port) << c.address;
        EXPECT_EQ(out.path, c.path) << c.address;
    }
}

TEST(ResponseBodyHead, BodyAfterHeadersOfASuccess) {
    struct Case { const char* response; const char* head; };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nA: b\r\n\r\n281", "281"},
        {"HTTP/1.0 200 OK\r\n\r\n  2\r\n\r\n81", "2"},
        {"HTTP/1.0 200 OK\r\n\r\n", ""},
        {"HTTP/1.0 200 OK\r\nA: b\r\n", ""},
        {"HTTP/1.0 404 Not Found\r\n\r\n404 Not Found", ""},
        {"HTTP/1.0 301 Moved\r\nLocation: x\r\n\r\n301", ""},
        {"281", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ResponseBodyHead(c.response), c.head) << c.response;
}

TEST(WebGetText, SendsTheRequestLinesWithoutTheQuery) {
    LocalHttpServer server(HttpResponse("281"));
    EXPECT_EQ(WebGetText(server.Address("/files/tolvane.dat?x=1"), "Tolvane 2.8"), "281");
    EXPECT_EQ(server.Request(),
              "GET /files/tolvane.dat HTTP/1.0\r\n"
              "Host: 127.0.0.1\r\n"
              "Accept: */*\r\n"
              "User-Agent: Tolvane 2.8\r\n"
              "Connection: close\r\n"
              "\r\n");
}

TEST(WebGetText, EmptyUserAgentSendsTheDefault) {
    LocalHttpServer server(HttpResponse("1"));
    EXPECT_EQ(WebGetText(server.Address("/"), ""), "1");
    EXPECT_NE(server.Request().find(std::string("\r\nUser-Agent: ") + kDefaultUserAgent + "\r\n"), std::string::npos);
}

TEST(WebGetText, FirstThreeCharactersOfTheTrimmedBody) {
    struct Case { std::string response; const char* text; };
    const Case cases[] = {
        {HttpResponse("281"), "281"},
        {HttpResponse("281\r\n"), "281"},
        {HttpResponse("  281 more words"), "281"},
        {HttpResponse("2.9"), "2.9"},
        {HttpResponse(""), ""},
        {HttpResponse("<html><body>Not Found</body></html>", "404 Not Found"), ""},
        {HttpResponse("404 Not Found", "404 Not Found"), ""},
    };
    for (const Case& c : cases) {
        LocalHttpServer server(c.response);
        EXPECT_EQ(WebGetText(server.Address("/files/tolvane.dat"), "t"), c.text) << c.response;
    }
}

TEST(WebGetText, LongAnswerStopsAtTheBufferWithTheVersionRead) {
    LocalHttpServer server(HttpResponse("281" + std::string(1 << 20, 'x')));
    EXPECT_EQ(WebGetText(server.Address("/"), "t"), "281");
}

TEST(WebGetText, BodyBeyondTheBufferIsNotRead) {
    // Headers fill the whole buffer, so the body never arrives in it.
    const std::string padding(kReceiveBufferSize, 'h');
    LocalHttpServer server("HTTP/1.0 200 OK\r\nX-Pad: " + padding + "\r\n\r\n281");
    EXPECT_EQ(WebGetText(server.Address("/"), "t"), "");
}

TEST(WebGetText, ServerThatNeverAnswersEndsAfterTenSeconds) {
    LocalHttpServer server("", LocalHttpServer::Mode::NeverAnswer);
    FakeWaitClock clock;
    EXPECT_EQ(WebGetText(server.Address("/files/tolvane.dat"), "t", clock), "");
    const int64_t waited = clock.now - 1000;
    EXPECT_GT(waited, kWaitForDataMs);
    EXPECT_LE(waited, kWaitForDataMs + kPollIntervalMs);
    EXPECT_FALSE(clock.oddSleep);
    EXPECT_EQ(kWaitForDataMs, 10000);
    EXPECT_EQ(kPollIntervalMs, 20);
    EXPECT_NE(server.Request().find("GET /files/tolvane.dat HTTP/1.0\r\n"), std::string::npos);
}

TEST(WebGetText, UnusableAddressOrNoConnectionGivesEmptyText) {
    FakeWaitClock clock;
    EXPECT_EQ(WebGetText("", "t", clock), "");
    EXPECT_EQ(WebGetText("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", "t", clock), "");
    EXPECT_EQ(WebGetText("http://host.invalid/x", "t", clock), "");
    EXPECT_EQ(clock.sleeps, 0);
}
