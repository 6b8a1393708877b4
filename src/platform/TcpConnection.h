#pragma once
// A plain TCP client connection: connect, send, ask whether data waits,
// receive, close. No encryption. The connection closes itself when destroyed.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

class TcpConnection {
public:
    TcpConnection() = default;
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Resolves the host and connects to the first address that answers,
    // giving up on one address after timeoutMs so a silent host cannot
    // block the caller for minutes.
    bool Open(const std::string& host, int port, int timeoutMs);
    // Sends every byte of the text; false when the connection failed.
    bool Send(std::string_view bytes);
    // True when a receive would not block: data has arrived, or the peer
    // has closed or the connection failed (the receive then says which).
    bool HasData();
    // Up to size bytes into buffer: the count, 0 when the peer has closed,
    // -1 on error.
    long Receive(char* buffer, size_t size);
    void Close();

private:
    int socket_ = -1;
};

}  // namespace tolvane
