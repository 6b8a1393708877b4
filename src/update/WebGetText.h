#pragma once
// A minimal HTTP/1.0 client: one GET over plain TCP, the whole answer read
// into one fixed buffer, and the start of the body handed back.

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane {

inline constexpr size_t kReceiveBufferSize = 2048;
inline constexpr int kWaitForDataMs = 10000;
inline constexpr int kPollIntervalMs = 20;
inline constexpr int kDefaultHttpPort = 80;
inline constexpr const char* kDefaultUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en)";

struct WebAddress {
    std::string host;
    int port = kDefaultHttpPort;
    std::string path;  // begins with '/', without query or fragment
};

// Splits "scheme://user@host:port/path?query". The scheme is ignored: the
// connection is always plain TCP. False for an address that names no host,
// has a port that is not a number from 1 to 65535, or holds blanks or control
// characters (they could smuggle lines into the request).
bool SplitWebAddress(std::string_view address, WebAddress& out);

// The request, every line ended by CR LF, then an empty line.
std::string BuildGetRequest(const WebAddress& address, std::string_view userAgent);

// From a whole response as received: the body's first three characters once
// blanks at both ends are cut off. Empty unless the status line reports
// success, so an error page whose text begins with digits ("404 Not Found")
// is never taken for content.
std::string ResponseBodyHead(std::string_view response);

// How WebGetText waits for the answer; tests replace it so that a server
// that never answers does not cost them ten real seconds.
class WaitClock {
public:
    virtual ~WaitClock() = default;
    virtual int64_t NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
};
WaitClock& SystemWaitClock();

// At most the first three characters of the response body; empty when the
// address is unusable, the connection cannot be opened, or no successful
// answer arrives within the wait. An empty user agent sends the default one.
std::string WebGetText(std::string_view address, std::string_view userAgent,
                       WaitClock& clock = SystemWaitClock());

}  // namespace tolvane
