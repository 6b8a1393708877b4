#include "inputs/InputVolume.h"

#include <fstream>

#include "inputs/InputGathering.h"
#include "platform/FileSystem.h"

namespace tolvane {

namespace {

constexpr int kMostEntries = 512;

class VolumeLook {
public:
    VolumeLook(uint64_t fileAtLeast, uint64_t enough) : fileAtLeast_(fileAtLeast), enough_(enough) {}

    uint64_t Total() const { return total_; }

    void Take(const std::string& path) {
        if (Done()) return;
        ++looked_;
        const PathStatus status = StatPath(path);
        if (status.kind == PathKind::File && status.size >= fileAtLeast_) total_ += status.size;
        if (status.kind != PathKind::Folder || depth_ > kDeepest) return;
        ++depth_;
        const std::string folder = WithTrailingSlash(path);
        // In the system's order: sorting a large folder would cost more than
        // the look, which stops after a few hundred entries.
        VisitFolder(folder, [&](const std::string& name) {
            Take(folder + name);
            return !Done();
        });
        --depth_;
    }

    void TakeList(const std::string& listPath) {
        std::ifstream list(listPath, std::ios::binary);
        for (std::string line; !Done() && std::getline(list, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            const size_t first = line.find_first_not_of(' ');
            if (first != std::string::npos) Take(line.substr(first));
        }
    }

private:
    // Links that loop back up a tree end here rather than at the entry limit.
    static constexpr int kDeepest = 64;

    bool Done() const { return total_ >= enough_ || looked_ >= kMostEntries; }

    const uint64_t fileAtLeast_;
    const uint64_t enough_;
    uint64_t total_ = 0;
    int looked_ = 0;
    int depth_ = 0;
};

}  // namespace

uint64_t LargeInputBytes(const std::string& input, uint64_t fileAtLeast, uint64_t enough) {
    VolumeLook look(fileAtLeast, enough);
    if (StatPath(input).kind == PathKind::File && IsListFile(input)) {
        look.TakeList(input);
    } else {
        look.Take(input);
    }
    return look.Total();
}

}  // namespace tolvane
