#pragma once

namespace tolvane {

// Decoded pictures are tens of megabytes each, and the allocator maps every
// one afresh; on small pages the kernel then spends about a fifth of a
// conversion faulting them in. The C library backs its maps with huge pages
// only when told so at start-up, through its environment, so the program
// starts itself once more with that set. Returns only when it did not (already
// set, either way, by us or by the user; or the restart failed).
void RestartWithHugePages(char** argv);

}  // namespace tolvane
