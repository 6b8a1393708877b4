#include "platform/PathMailbox.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/InstanceLock.h"

namespace tolvane {

namespace {

// Paths are sent whole, each ended by a zero byte, which no path holds.
constexpr size_t kMostBytes = 64u << 20;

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

int PathMailbox::Accept() {
    if (fd_ < 0) return -1;
    for (;;) {
        const int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) return -1;
        // Only this user's own starts hand over paths, whatever the socket
        // file's permissions or its folder's.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid())
            return connection;
        close(connection);
    }
}

PathDelivery::~PathDelivery() {
    if (fd_ >= 0) close(fd_);
}

PathDelivery::State PathDelivery::Read() {
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) return State::Complete;
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? State::Reading : State::Failed;
        bytes_.append(buffer, static_cast<size_t>(n));
        if (bytes_.size() > kMostBytes) return State::Failed;
    }
}

std::vector<std::string> PathDelivery::Paths() const {
    std::vector<std::string> paths;
    size_t start = 0;
    for (size_t end; (end = bytes_.find('\0', start)) != std::string::npos; start = end + 1)
        if (end > start) paths.push_back(bytes_.substr(start, end - start));
    return paths;
}

void PathDelivery::Acknowledge() { (void)!send(fd_, "1", 1, MSG_NOSIGNAL | MSG_DONTWAIT); }

bool SendPaths(const std::string& name, const std::vector<std::string>& paths, int answerMilliseconds) {
    sockaddr_un address;
    std::string path;
    if (!SocketAddress(name, address, path)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A window that takes nothing must not hold this start either: connecting
    // to a full queue and sending into a full buffer give up in time too.
    const timeval bound{answerMilliseconds / 1000, (answerMilliseconds % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    std::string bytes;
    for (const std::string& one : paths) (bytes += one) += '\0';
    bool taken = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && SendAll(fd, bytes) &&
                 shutdown(fd, SHUT_WR) == 0;
    // A window that does not answer in time may never take them: the caller
    // then opens a window of its own rather than lose them.
    pollfd answer{fd, POLLIN, 0};
    char byte = 0;
    taken = taken && poll(&answer, 1, answerMilliseconds) == 1 && recv(fd, &byte, 1, 0) == 1;
    close(fd);
    return taken;
}

}  // namespace tolvane
