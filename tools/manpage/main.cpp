// Writes the manual page: tolvane_man_page <output file> <program folder>.
// The page is written beside its final name and renamed into place, so a
// failed run never leaves a half-written page for the install to pick up.

#include <cstdio>
#include <fstream>
#include <string>

#include "manpage/ManPage.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output file> <program folder>\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    std::string page;
    std::string problem;
    if (!tolvane::manpage::BuildManPage({argv[2]}, page, problem)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], problem.c_str());
        return 1;
    }
    const std::string pending = path + ".new";
    {
        std::ofstream file(pending, std::ios::binary | std::ios::trunc);
        file << page;
        if (!file.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], pending.c_str());
            return 1;
        }
    }
    if (std::rename(pending.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot rename %s\n", argv[0], pending.c_str());
        std::remove(pending.c_str());
        return 1;
    }
    return 0;
}
