#pragma once
// A one-connection HTTP server on 127.0.0.1 for the update client's tests:
// it takes one request and answers with fixed bytes, or never answers.

#include <atomic>
#include <string>
#include <thread>

namespace tolvane::test {

class LocalHttpServer {
public:
    enum class Mode { Answer, NeverAnswer };

    explicit LocalHttpServer(std::string response, Mode mode = Mode::Answer);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Address(const std::string& path) const;
    // The request as received; waits for the server to finish with it.
    std::string Request();

private:
    void Serve();

    std::string response_;
    Mode mode_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};     // the test is over: give up at once
    std::atomic<bool> release_{false};  // a silent server may hang up now
    std::string request_;
    std::thread thread_;
};

// A complete answer: status line, a content type and the body.
std::string HttpResponse(const std::string& body, const std::string& status = "200 OK");

}  // namespace tolvane::test
