#pragma once
// Paths handed from a second start of the program to the desktop that runs
// already (a file manager's "Open with" while the window is open): a local
// socket beside the single-instance lock, in the user's private runtime
// folder. The running desktop listens; a later start sends its paths, waits
// for the answer that they were taken, and ends.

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
    // The connection of one waiting sender of this user, never blocking;
    // -1 when none waits.
    int Accept();

private:
    int fd_ = -1;
    std::string path_;
};

// One sender's paths, read as they arrive: the window reads whatever is
// there when the connection is readable and never waits for more.
class PathDelivery {
public:
    // Takes over a connection from PathMailbox::Accept.
    explicit PathDelivery(int connection) : fd_(connection) {}
    ~PathDelivery();
    PathDelivery(const PathDelivery&) = delete;
    PathDelivery& operator=(const PathDelivery&) = delete;

    int fd() const { return fd_; }
    enum class State { Reading, Complete, Failed };
    // Reads what has arrived. Complete once the sender has sent all and
    // stopped sending; Failed when the connection broke or brought more
    // than any list of paths needs.
    State Read();
    // The paths of a complete delivery, in the sender's order.
    std::vector<std::string> Paths() const;
    // Tells the sender that its paths were taken.
    void Acknowledge();

private:
    int fd_;
    std::string bytes_;
};

// Sends the paths (none: only asks the window to come forward) to the
// desktop listening under `name`; true once it answered that it took them
// within `answerMilliseconds`. False when none listens or it did not answer.
bool SendPaths(const std::string& name, const std::vector<std::string>& paths, int answerMilliseconds = 2000);

}  // namespace tolvane
