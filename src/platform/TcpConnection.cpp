/*
 * Wraps one blocking TCP socket: Open resolves the host and tries each address with its own
 * connect timeout, after which Send, HasData and Receive use the kept descriptor until Close or
 * destruction releases it.
 */
#include "platform/TcpConnection.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tolvane {

namespace {

// Non-blocking connect bounded by timeoutMs; the socket is left blocking.
bool ConnectWithin(int fd, const addrinfo& address, int timeoutMs) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    // A zero return means it connected at once, as can happen on loopback, and the wait is
    // skipped.
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) return false;
        pollfd waiting{fd, POLLOUT, 0};
        int ready;
        do {
            // An interrupted poll starts a full new timeout.
            ready = poll(&waiting, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return false;
        int error = 0;
        socklen_t length = sizeof error;
        // Writability alone does not mean success; SO_ERROR holds the outcome of the connect.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
    }
    return fcntl(fd, F_SETFL, flags) == 0;
}

}  // namespace

TcpConnection::~TcpConnection() { Close(); }

bool TcpConnection::Open(const std::string& host, int port, int timeoutMs) {
    // Reopening drops any earlier connection first.
    Close();
    if (host.empty() || port <= 0 || port > 65535) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    // Each address gets the whole timeout, so a host with three silent addresses can take three
    // times timeoutMs.
    for (addrinfo* address = found; address; address = address->ai_next) {
        int fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) continue;
        if (ConnectWithin(fd, *address, timeoutMs)) {
            socket_ = fd;
            break;
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    return socket_ >= 0;
}

bool TcpConnection::Send(std::string_view bytes) {
    if (socket_ < 0) return false;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a peer that went away must not kill the process.
        ssize_t sent = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        // send may take only part of the bytes; the rest goes on the next round.
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool TcpConnection::HasData() {
    if (socket_ < 0) return true;  // the receive reports the failure
    pollfd waiting{socket_, POLLIN, 0};
    // A zero timeout only looks; hang-ups and errors also count as ready, so Receive then reports
    // 0 or -1.
    return poll(&waiting, 1, 0) > 0;
}

long TcpConnection::Receive(char* buffer, size_t size) {
    if (socket_ < 0) return -1;
    ssize_t received;
    do {
        received = recv(socket_, buffer, size, 0);
    } while (received < 0 && errno == EINTR);
    return received < 0 ? -1 : static_cast<long>(received);
}

void TcpConnection::Close() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

}  // namespace tolvane
