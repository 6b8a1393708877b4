#pragma once
// Paths gathered on a worker thread on their way to the file list. The
// window takes them in batches, so a folder of thousands of files costs a few
// list updates rather than one per file, and the worker never waits for the
// window.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane {

class RowQueue {
public:
    // True when the queue was empty: the one who pushed asks for a batch to be taken.
    bool Push(std::string path) {
        std::lock_guard guard(lock_);
        paths_.push_back(std::move(path));
        return paths_.size() == 1;
    }

    // Up to `most` paths, oldest first.
    std::vector<std::string> Take(size_t most) {
        std::lock_guard guard(lock_);
        std::vector<std::string> batch;
        while (batch.size() < most && !paths_.empty()) {
            batch.push_back(std::move(paths_.front()));
            paths_.pop_front();
        }
        return batch;
    }

    bool Empty() const {
        std::lock_guard guard(lock_);
        return paths_.empty();
    }

private:
    mutable std::mutex lock_;
    std::deque<std::string> paths_;
};

}  // namespace tolvane
