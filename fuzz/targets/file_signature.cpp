// The first bytes of any file, named by the signature table.
#include "FuzzSupport.h"
#include "engine/FileSignature.h"

namespace tolvane::fuzz {

int FuzzFileSignature(const uint8_t* data, size_t size) {
    ScratchFolder scratch;
    const std::string path =
        scratch.Write("input.png", std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(!IdentifyFileSignature(path).empty());
    return 0;
}

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzFileSignature)
