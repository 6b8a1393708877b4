/*
 * Fetches the start of an HTTP answer over plain TCP. SplitWebAddress checks the address and
 * splits it, BuildGetRequest writes a request with Connection: close, and the connection is polled
 * into one fixed buffer. Polling stops when the buffer is full, a receive returns nothing, or
 * kWaitForDataMs passes. ResponseBodyHead then keeps at most three body characters, and only when
 * the status is 2xx. The caller's WaitClock supplies all timing, so tests can run the wait without
 * sleeping.
 */
#include "update/WebGetText.h"

#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/TcpConnection.h"

namespace tolvane {

namespace {

bool IsPlainVisible(std::string_view text) {
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Text made only of blanks gives an empty view.
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// "HTTP/1.x 2xx ..." only.
bool IsSuccessStatus(std::string_view response) {
    if (response.substr(0, 5) != "HTTP/") return false;
    const size_t space = response.find(' ');
    // The first space must come before the first CR LF, so the code is read from the status line.
    // "HTTP/1.1 204 ..." passes; "HTTP/1.0 404 ..." does not.
    if (space == std::string_view::npos || space > response.find("\r\n")) return false;
    const std::string_view code = response.substr(space + 1, 3);
    return code.size() == 3 && code[0] == '2' && code[1] >= '0' && code[1] <= '9' &&
           code[2] >= '0' && code[2] <= '9';
}

class SteadyWaitClock : public WaitClock {
public:
    int64_t NowMs() override {
        using namespace std::chrono;
        // A steady clock does not jump when the wall clock is changed.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

bool SplitWebAddress(std::string_view address, WebAddress& out) {
    if (address.empty() || !IsPlainVisible(address)) return false;
    const size_t scheme = address.find("://");
    std::string_view rest = scheme == std::string_view::npos ? address : address.substr(scheme + 3);
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    const std::string_view pathPart = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    // The last '@' ends any user part, which is dropped.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

    std::string_view host, portText;
    if (!authority.empty() && authority.front() == '[') {  // [IPv6 literal]
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            // After the closing bracket only ':' followed by a port may come; "[::1]:" is
            // rejected.
            if (after.front() != ':' || after.size() == 1) return false;
            portText = after.substr(1);
        }
    } else {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return false;
        }
    }
    if (host.empty()) return false;

    int port = kDefaultHttpPort;
    if (!portText.empty()) {
        // Five digits at most keeps the sum below int overflow before the range test. "8080" gives
        // 8080; "0" and "70000" are rejected.
        if (portText.size() > 5) return false;
        port = 0;
        for (char c : portText) {
            if (c < '0' || c > '9') return false;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) return false;
    }

    out.host = std::string(host);
    out.port = port;
    out.path.assign(1, '/');
    // "a/b?x=1#y" becomes "/a/b".
    out.path.append(pathPart.substr(0, pathPart.find_first_of("?#")));
    return true;
}

std::string BuildGetRequest(const WebAddress& address, std::string_view userAgent) {
    // A host holding ':' can only be an IPv6 literal, whose brackets SplitWebAddress removed; they
    // are restored for the Host line.
    const bool ipv6 = address.host.find(':') != std::string::npos;
    const std::string host = ipv6 ? "[" + address.host + "]" : address.host;
    std::string agent;
    for (char c : userAgent.empty() ? std::string_view(kDefaultUserAgent) : userAgent)
        if (c != '\r' && c != '\n') agent += c;
    // HTTP/1.0 with Connection: close makes the server end the connection after its answer, which
    // ends the receive loop.
    return "GET " + address.path + " HTTP/1.0\r\n"
           "Host: " + host + "\r\n"
           "Accept: */*\r\n"
           "User-Agent: " + agent + "\r\n"
           "Connection: close\r\n"
           "\r\n";
}

std::string ResponseBodyHead(std::string_view response) {
    if (!IsSuccessStatus(response)) return {};
    const size_t headersEnd = response.find("\r\n\r\n");
    if (headersEnd == std::string_view::npos) return {};
    std::string_view body = response.substr(headersEnd + 4);
    // Only the body up to the next blank line is kept.
    body = body.substr(0, body.find("\r\n\r\n"));
    // For example, a body of "  123\r\n" gives "123", and "42" gives "42".
    return std::string(TrimBlanks(body).substr(0, 3));
}

WaitClock& SystemWaitClock() {
    // A function-local static is built once, even when first used from several threads.
    static SteadyWaitClock clock;  // stateless
    return clock;
}

std::string WebGetText(std::string_view address, std::string_view userAgent, WaitClock& clock) {
    WebAddress target;
    if (!SplitWebAddress(address, target)) return {};

    // Zero-filled, so strnlen below never reads beyond what was received.
    std::array<char, kReceiveBufferSize> buffer{};
    TcpConnection connection;
    if (!connection.Open(target.host, target.port, kWaitForDataMs)) return {};
    if (!connection.Send(BuildGetRequest(target, userAgent))) return {};

    // Each receive appends behind what came before and is never offered more
    // than the room left, so a long answer stops at a full buffer.
    size_t filled = 0;
    const int64_t sentAt = clock.NowMs();
    while (filled < buffer.size()) {
        if (connection.HasData()) {
            const long received = connection.Receive(buffer.data() + filled, buffer.size() - filled);
            if (received <= 0) break;
            filled += static_cast<size_t>(received);
            continue;
        }
        // Measured from the send, not from the last data, so the whole wait is capped at
        // kWaitForDataMs.
        if (clock.NowMs() - sentAt > kWaitForDataMs) break;
        clock.SleepMs(kPollIntervalMs);
    }
    connection.Close();

    // Text after the first NUL byte is dropped; the count of received bytes bounds the length.
    const size_t length = strnlen(buffer.data(), filled);
    return ResponseBodyHead(std::string_view(buffer.data(), length));
}

}  // namespace tolvane
