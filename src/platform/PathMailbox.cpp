#include "platform/PathMailbox.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/InstanceLock.h"

namespace tolvane {

namespace {

// Paths are sent whole, each ended by a zero byte, which no path holds.
constexpr size_t kMostBytes = 64u << 20;
constexpr int kReceiveMilliseconds = 1000;

bool SocketAddress(const std::string& name, sockaddr_un& address, std::string& path) {
    const std::string folder = RuntimeFolder();
    if (folder.empty()) return false;
    path = folder + name + ".add";
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

PathMailbox::~PathMailbox() {
    if (fd_ < 0) return;
    close(fd_);
    unlink(path_.c_str());
}

bool PathMailbox::Open(const std::string& name) {
    sockaddr_un address;
    if (fd_ >= 0 || !SocketAddress(name, address, path_)) return false;
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return false;
    unlink(path_.c_str());
    // Only this user can reach it: the runtime folder is private to the user.
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 8) != 0) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

std::vector<std::string> PathMailbox::Receive() {
    const int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return {};
    // Only this user's own starts hand over paths, whatever the socket
    // file's permissions or its folder's.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
        close(connection);
        return {};
    }
    // A sender that stalls is given up on, so the window never waits long.
    std::string bytes;
    char buffer[65536];
    pollfd ready{connection, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReceiveMilliseconds);
    while (bytes.size() < kMostBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1) break;
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(connection);
    std::vector<std::string> paths;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        if (end > start) paths.push_back(bytes.substr(start, end - start));
    return paths;
}

bool SendPaths(const std::string& name, const std::vector<std::string>& paths) {
    sockaddr_un address;
    std::string path;
    if (!SocketAddress(name, address, path)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    std::string bytes;
    for (const std::string& one : paths) (bytes += one) += '\0';
    const bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && SendAll(fd, bytes);
    close(fd);
    return sent;
}

}  // namespace tolvane
