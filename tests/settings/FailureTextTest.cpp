#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

#include "platform/Failure.h"
#include "settings/FailureText.h"
#include "support/TempDir.h"

using namespace tolvane;

// Each id has a stable name of its own and built-in words that use every
// argument it is given, so nothing of a failure is lost on the way to a user.
TEST(FailureText, EveryIdHasANameAndWordsWithNoPlaceholderLeft) {
    std::set<std::string> names;
    for (const FailureId id : AllFailureIds()) {
        const std::string name(FailureName(id));
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second);
        const std::string text = FailureText(Failure{id, "ARG", "SECOND", EACCES});
        EXPECT_EQ(text.find("%s"), std::string::npos) << text;
        EXPECT_EQ(text.find("NO_STRING"), std::string::npos) << text;
    }
    EXPECT_EQ(FailureName(FailureId::None), "");
}

TEST(FailureText, WordsFillTheArgumentsAndTheSystemsError) {
    struct Case {
        Failure failure;
        std::string text;
    };
    for (const Case& c : {
             Case{MakeFailure(FailureId::CannotOpen, {}, ENOENT), "cannot open the file: No such file or directory"},
             Case{MakeFailure(FailureId::Damaged, "the data ends too early"), "damaged file: the data ends too early"},
             Case{Failure{FailureId::MemoryLimit, "2 MiB", "1 MiB", 0},
                  "the picture needs about 2 MiB, more than the memory limit of 1 MiB"},
             Case{MakeFailure(FailureId::ModuleMissing, "overlay"), "the overlay module of the program cannot be loaded"},
             Case{MakeFailure(FailureId::StepFailed, "rotation"), "the rotation step failed"},
             Case{OpenFailure(ENAMETOOLONG), "the path is longer than the system allows"},
             Case{Failure{}, "unknown error"},
         })
        EXPECT_EQ(FailureText(c.failure), c.text);
}

// The desktop words a failure through its catalogue, so a language file
// translates it.
TEST(FailureText, ALanguageFileReplacesTheWords) {
    test::TempDir dir;
    test::WriteFile(dir / "lang.ini", "[Failure]\r\ndamaged=Datei kaputt: %s1%\r\n");
    MessageCatalogue catalogue;
    catalogue.LoadCatalogue((dir / "lang.ini").string());
    EXPECT_EQ(WordFailure(catalogue, MakeFailure(FailureId::Damaged, "x")), "Datei kaputt: x");
    EXPECT_EQ(WordFailure(catalogue, MakeFailure(FailureId::NotFound)), "not found");
}
