#pragma once
// Temporary outputs say whose they are, ".tolvane-<host>@<pid>-<letters>.<ext>.part",
// so that one left behind by a run that was killed (SIGKILL, a crash, the
// machine losing power) can be told from one a run is still writing. A later
// run of the same host that writes into the folder removes those of runs of
// this host that are gone; it never touches another host's (a folder shared
// by a cluster) nor one whose process still exists.

#include <string>
#include <string_view>

namespace tolvane {

// The start of this process's temporary names: ".tolvane-<host>@<pid>-".
const std::string& TemporaryPrefix();

// The same for any host and process; the host is kept to letters, digits,
// '.', '_' and '-' (others become '_').
std::string TemporaryPrefixFor(std::string_view host, long pid);

// Removes from the folder (a descriptor) the temporaries of this host's runs
// that no longer exist. Answers how many it removed.
int RemoveStaleTemporaries(int folder);

}  // namespace tolvane
