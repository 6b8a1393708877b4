/*
 * Builds addresses on the maker's web site that the desktop opens. The search address joins two
 * terms taken from the converter-finder fields; the support link prefixes the maker's support
 * address with mailto.
 */
#include "update/MakerPages.h"

#include "settings/ProgramIdentity.h"

namespace tolvane {

namespace {
constexpr size_t kSearchTermCharacters = 12;

// Continuation bytes have the top bits 10, so skipping them counts each multi-byte character once.
bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
}  // namespace

std::string ConverterSearchTerm(std::string_view field) {
    // Only ASCII letters and digits survive, so lower-casing those is all the
    // case mapping the term needs; other characters still count towards 12.
    std::string term;
    size_t characters = 0;
    for (size_t at = 0; at < field.size(); ++at) {
        const unsigned char byte = static_cast<unsigned char>(field[at]);
        if (IsUtf8Continuation(byte)) continue;
        // For example, "PNG Image File" counts 12 characters up to "Fi" and stops before the "l",
        // giving "pngimagefi".
        if (++characters > kSearchTermCharacters) break;
        if (byte >= 'A' && byte <= 'Z') term += static_cast<char>(byte - 'A' + 'a');
        else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) term += static_cast<char>(byte);
    }
    return term;
}

bool ConverterSearchAddress(std::string_view from, std::string_view to, std::string& address) {
    const std::string fromTerm = ConverterSearchTerm(from);
    const std::string toTerm = ConverterSearchTerm(to);
    // Leaves the address as it was when either term is empty.
    if (fromTerm.empty() || toTerm.empty()) return false;
    address = std::string(kConverterSearchAddress) + fromTerm + "-" + toTerm + "/";
    return true;
}

std::string SupportMailLink() { return std::string("mailto:") + kMakerSupportAddress; }

}  // namespace tolvane
