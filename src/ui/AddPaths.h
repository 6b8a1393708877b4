#pragma once
// Files and folders the program was started with (`tolvane --add ...`, what a
// file manager's "Open with" runs), added to the list once the window shows.

#include <memory>
#include <string>
#include <vector>

namespace tolvane {

class MainWindow;

// Folders are imported as the folder import does, files offered as the file
// picker offers them; relative paths are taken from the current folder. The
// paths that could not be added are named in one warning, each with why.
void AddPathsToList(MainWindow& window, const std::vector<std::string>& paths);

// AddPathsToList once no modal window is open (a conversion, an import, a
// question), so the list never changes under a run; then brings the window up.
void AddPathsWhenFree(MainWindow& window, const std::vector<std::string>& paths);

// While it lives, paths that later starts of the program send (tolvane --add
// while this window is open) are added to the window's list.
class PathArrivals {
public:
    explicit PathArrivals(MainWindow& window);
    ~PathArrivals();
    PathArrivals(const PathArrivals&) = delete;
    PathArrivals& operator=(const PathArrivals&) = delete;

    bool listening() const;

private:
    struct Listener;
    std::unique_ptr<Listener> listener_;
};

}  // namespace tolvane
