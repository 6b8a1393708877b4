#pragma once
// Paths handed from a second start of the program to the desktop that runs
// already (a file manager's "Open with" while the window is open): a local
// socket beside the single-instance lock, in the user's private runtime
// folder. The running desktop listens; a later start sends its paths and ends.

#include <string>
#include <vector>

namespace tolvane {

class PathMailbox {
public:
    PathMailbox() = default;
    ~PathMailbox();
    PathMailbox(const PathMailbox&) = delete;
    PathMailbox& operator=(const PathMailbox&) = delete;

    // Listens under `name`; the caller holds the single-instance lock, so a
    // socket file left by a copy that ended is replaced. False when it cannot.
    bool Open(const std::string& name);
    // Readable when a sender waits; -1 when not open.
    int fd() const { return fd_; }
    // The paths of one waiting sender, in its order; empty when none waits
    // or it sent nothing whole within a second.
    std::vector<std::string> Receive();

private:
    int fd_ = -1;
    std::string path_;
};

// Sends the paths to the desktop listening under `name`; false when none does.
bool SendPaths(const std::string& name, const std::vector<std::string>& paths);

}  // namespace tolvane
