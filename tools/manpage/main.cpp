// Writes the manual page or a shell completion:
//   tolvane_man_page <output file> <program folder> <data folder> <date>
//   tolvane_man_page --completion bash|zsh|fish <output file>
// The file is written beside its final name and renamed into place, so a
// failed run never leaves a half-written file for the install to pick up.

#include <cstdio>
#include <fstream>
#include <string>

#include "manpage/Completions.h"
#include "manpage/ManPage.h"

namespace {

int WriteInPlace(const char* tool, const std::string& path, const std::string& text) {
    const std::string pending = path + ".new";
    {
        std::ofstream file(pending, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool, pending.c_str());
            return 1;
        }
    }
    if (std::rename(pending.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot rename %s\n", tool, pending.c_str());
        std::remove(pending.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string text;
    if (argc == 4 && std::string(argv[1]) == "--completion") {
        if (!tolvane::manpage::BuildCompletion(argv[2], text)) {
            std::fprintf(stderr, "%s: no completion for the shell %s\n", argv[0], argv[2]);
            return 2;
        }
        return WriteInPlace(argv[0], argv[3], text);
    }
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: %s <output file> <program folder> <data folder> <doc folder> <date>\n"
                     "       %s --completion bash|zsh|fish <output file>\n",
                     argv[0], argv[0]);
        return 2;
    }
    std::string problem;
    if (!tolvane::manpage::BuildManPage({argv[2], argv[3], argv[4], argv[5]}, text, problem)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], problem.c_str());
        return 1;
    }
    return WriteInPlace(argv[0], argv[1], text);
}
