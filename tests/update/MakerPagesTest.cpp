#include <gtest/gtest.h>

#include "update/MakerPages.h"

using namespace tolvane;

TEST(ConverterSearchAddress, FieldsBecomeLowerCaseTermsOfTwelveCharacters) {
    struct Case { const char* from; const char* to; const char* address; };
    const Case cases[] = {
        {"PNG", "webp", "https://tolvane.example.org/find/png-webp/"},
        {" .PNG", "J-P-G", "https://tolvane.example.org/find/png-jpg/"},
        {"ABCDEFGHIJKLMNOPQRST", "abcdefghijklmnopqrst",
         "https://tolvane.example.org/find/abcdefghijkl-abcdefghijkl/"},
        // The cut comes before the filter: dots use up the twelve characters.
        {"..........tiff", "x", "https://tolvane.example.org/find/ti-x/"},
        // Non-ASCII letters count as one character each and are dropped.
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6gif", "Jp2",
         "https://tolvane.example.org/find/g-jp2/"},
        {"../..", "png", nullptr},
        {"png", "", nullptr},
        {"            png", "jpg", nullptr},
        {"\xC3\xA4\xC3\xB6", "jpg", nullptr},
    };
    for (const Case& c : cases) {
        std::string address = "unchanged";
        EXPECT_EQ(ConverterSearchAddress(c.from, c.to, address), c.address != nullptr) << c.from << " " << c.to;
        EXPECT_EQ(address, c.address ? c.address : "unchanged") << c.from << " " << c.to;
    }
}

TEST(MakerPages, MailLink) { EXPECT_EQ(SupportMailLink(), "mailto:support@tolvane.example.org"); }
