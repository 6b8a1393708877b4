#pragma once
// Addresses on the maker's web site that the desktop opens in the browser.

#include <string>
#include <string_view>

namespace tolvane {

// A converter-finder field as it goes into the search address: lower case,
// its first 12 characters (not bytes), then only the ASCII letters and digits.
std::string ConverterSearchTerm(std::string_view field);

// The converter-search page for the two fields, "…/find/<from>-<to>/";
// false, with the address untouched, when a term comes out empty.
bool ConverterSearchAddress(std::string_view from, std::string_view to, std::string& address);

// "mailto:" and the maker's support address.
std::string SupportMailLink();

}  // namespace tolvane
