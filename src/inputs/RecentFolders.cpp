/*
 * Keeps the recent output folders as one TAB-separated string: the new folder goes first, then the
 * old entries in their order, trimmed, without blanks and without those matching the new folder's
 * upper-cased checksum, up to the `outFoldersNumber` limit; with a limit of zero or less the list
 * becomes the new folder alone.
 */
#include "inputs/RecentFolders.h"

#include <zlib.h>

#include <vector>

#include "platform/Text.h"

namespace tolvane {

namespace {

// Folders are compared by the checksum of their upper-cased text, so that
// two spellings that differ only in letter case count as one folder.
uLong FolderChecksum(const std::string& folder) {
    const std::string upper = UpperCaseUtf8(folder);
    // The inner crc32 call yields zlib's initial checksum value, which the outer call extends over
    // the upper-cased bytes.
    return crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(upper.data()), static_cast<uInt>(upper.size()));
}

std::vector<std::string> SplitTabs(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        const size_t tab = text.find('\t', start);
        // Every TAB ends one item, so "a\t\tb" gives "a", "", "b" and an empty text gives one
        // empty item; the caller drops empty items.
        items.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return items;
        start = tab + 1;
    }
}

}  // namespace

bool RememberOutputFolder(ConversionSettings& settings, const std::string& folder) {
    if (folder.empty()) return false;
    const size_t limit = settings.advanced.outFoldersNumber > 0 ? static_cast<size_t>(settings.advanced.outFoldersNumber) : 0;
    const uLong newChecksum = FolderChecksum(folder);
    std::vector<std::string> kept{folder};
    const std::vector<std::string> old = SplitTabs(settings.file.recentOutFolders);
    // Only the first `limit` old entries are looked at, even when some are dropped: with limit 3,
    // folder F and old "x\tF\ty\tz", the result is "F\tx\ty".
    for (size_t n = 0; n < old.size() && n < limit && kept.size() < limit; ++n) {
        const std::string item = TrimSpaces(old[n]);
        if (!item.empty() && FolderChecksum(item) != newChecksum) kept.push_back(item);
    }
    std::string joined;
    for (const std::string& item : kept) {
        if (!joined.empty()) joined += '\t';
        joined += item;
    }
    settings.file.recentOutFolders = joined;
    return true;
}

}  // namespace tolvane
