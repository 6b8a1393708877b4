#include "update/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tolvane::test {

namespace {
// Waits for fd to become readable, checking the stop flag every 20 ms; gives
// up after a few seconds so a broken test cannot hang the suite.
bool WaitReadable(int fd, const std::atomic<bool>& stop) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!stop && std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 20) > 0) return true;
    }
    return false;
}
}  // namespace

LocalHttpServer::LocalHttpServer(std::string response, Mode mode) : response_(std::move(response)), mode_(mode) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
}

std::string LocalHttpServer::Address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LocalHttpServer::Request() {
    if (thread_.joinable()) {
        release_ = true;
        thread_.join();
    }
    return request_;
}

void LocalHttpServer::Serve() {
    if (!WaitReadable(listener_, stop_)) return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    char chunk[512];
    while (request_.find("\r\n\r\n") == std::string::npos && WaitReadable(client, stop_)) {
        const ssize_t received = recv(client, chunk, sizeof chunk, 0);
        if (received <= 0) break;
        request_.append(chunk, static_cast<size_t>(received));
    }
    if (mode_ == Mode::Answer) {
        // The client may hang up early (a long answer); that is no error here.
        size_t sent = 0;
        while (sent < response_.size()) {
            const ssize_t n = send(client, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    } else {
        while (!stop_ && !release_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(client);
}

std::string HttpResponse(const std::string& body, const std::string& status) {
    return "HTTP/1.0 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace tolvane::test
