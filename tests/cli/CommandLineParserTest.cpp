/*
 * Drives the parser and the option table in-process. Parse fills a console-default
 * ConversionSettings and a RunState from a parameter list and keeps the ParseResult. Each case
 * compares the error text and, through an optional check, the fields the parameters should set.
 * The table tests walk every OptionSpec to hold its invariants: unique upper-case names, a field
 * exactly where a row stores into the settings, keyword words that round-trip through their codes,
 * check messages equal to the refusal text, and shared debug lines that name a labelled row. The
 * last test covers how --add turns the remaining arguments into paths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <type_traits>
#include <variant>

#include "cli/CommandLine.h"
#include "cli/CommandLineParser.h"
#include "cli/OptionTable.h"
#include "cli/RunCheck.h"

using namespace tolvane;

namespace {

// Bundles the three outputs of one ParseCommandLine call, so a case's check sees settings, run
// state and result together.
struct Parsed {
    ConversionSettings settings;
    RunState run;
    ParseResult result;
};

// SetDefaults(Console) runs before parsing, so every check compares against console defaults, and
// each case starts from a fresh Parsed.
Parsed Parse(const Parameters& params) {
    Parsed p;
    p.settings.SetDefaults(DefaultsVariant::Console);
    p.result = ParseCommandLine(p.settings, p.run, params);
    return p;
}

// An empty error means the parameters must parse. check is optional, and it also runs when an
// error is expected, to test what was kept up to that error.
struct Case {
    Parameters params;
    std::string error;
    std::function<void(const Parsed&)> check;
};

}  // namespace

TEST(CommandLineParser, OptionsValuesAndErrors) {
    // kIncorrectParameters is the error expected for a value that is missing, empty, or replaced
    // by another option.
    const std::string bad = kIncorrectParameters;
    // Several rules show here. Letter case is ignored in option names. When an option repeats, the
    // later value wins, as with --JPG-QUALITY=80 then 70, or --memory-limit=4g then 100000. A $
    // prefix reads hex and a % prefix reads binary: $5A gives 90 and %1010 gives 10. Memory limits
    // take M, G or T in either case: 512M is 512 << 20 and 2T is 2 << 40.
    const Case cases[] = {
        {{"--jpg-quality=80"}, "", [](const Parsed& p) { EXPECT_EQ(p.settings.output.jpgQuality, 80); }},
        {{"--JPG-QUALITY=80", "--jpg-quality=70"}, "", [](const Parsed& p) { EXPECT_EQ(p.settings.output.jpgQuality, 70); }},
        {{"--jpg-quality=$5A"}, "", [](const Parsed& p) { EXPECT_EQ(p.settings.output.jpgQuality, 90); }},
        {{"--jpg-quality=%1010"}, "", [](const Parsed& p) { EXPECT_EQ(p.settings.output.jpgQuality, 10); }},
        {{"--avif-chroma=444", "--avif-speed=9", "--jxl-effort=3", "--webp-effort=0"}, "", [](const Parsed& p) {
             // avif-chroma is a keyword, so 444 is stored as its code 0, not as the number.
             EXPECT_EQ(p.settings.output.avifChroma, 0);
             EXPECT_EQ(p.settings.output.avifSpeed, 9);
             EXPECT_EQ(p.settings.output.jxlEffort, 3);
             EXPECT_EQ(p.settings.output.webpEffort, 0);
         }},
        // A blank instead of "=": the value is the next parameter, unless
        // that is another option.
        {{"--jpg-quality", "95"}, "", [](const Parsed& p) { EXPECT_EQ(p.settings.output.jpgQuality, 95); }},
        {{"--brightness", "-50"}, "", [](const Parsed& p) { EXPECT_EQ(p.settings.adjustment.imageBrightness, -50); }},
        {{"--jpg-quality", "-q"}, bad, nullptr},
        // Inputs add up, from -i and from words that are not options; "--"
        // ends the options.
        {{"-i", "a.png", "photo.png", "-i", "-", "--", "-d", "--x"}, "", [](const Parsed& p) {
             // Every -i value, every bare word, the lone - and everything after -- join inputs in
             // order, while inputRoot keeps only the first. -d after -- is an input, so the run
             // mode stays Normal.
             EXPECT_EQ(p.run.inputs, (std::vector<std::string>{"a.png", "photo.png", "-", "-d", "--x"}));
             EXPECT_EQ(p.run.inputRoot, "a.png");
             EXPECT_EQ(p.run.runMode, RunMode::Normal);
         }},
        {{"-qdp", "-dqi", "in"}, "", [](const Parsed& p) {
             // Clusters split letter by letter. -qdp sets quiet, debug and pause. -dqi ends in i,
             // which takes the next parameter as its input.
             EXPECT_TRUE(p.result.quiet && p.result.pause);
             EXPECT_EQ(p.run.runMode, RunMode::Debug);
             EXPECT_EQ(p.run.inputs, (std::vector<std::string>{"in"}));
         }},
        {{"--threads=-1"}, "Invalid threads value", nullptr},
        {{"--wm-text="}, bad, nullptr},
        {{"--memory-limit=512M"}, "", [](const Parsed& p) { EXPECT_EQ(p.run.memoryLimit, uint64_t{512} << 20); }},
        {{"--memory-limit=4g", "--memory-limit=100000"}, "", [](const Parsed& p) { EXPECT_EQ(p.run.memoryLimit, 100000u); }},
        {{"--memory-limit=2T"}, "", [](const Parsed& p) { EXPECT_EQ(p.run.memoryLimit, uint64_t{2} << 40); }},
        {{"--profile"}, bad, nullptr},
        {{"-i", "--input=x"}, "", [](const Parsed& p) {
             // -i takes no value from a following option, so --input=x supplies inputRoot, and the
             // bare -i still marks a console run.
             EXPECT_EQ(p.run.inputRoot, "x");
             EXPECT_TRUE(p.run.consoleMode);
         }},
        {{"-I", "a b.png", "-o", "out", "-c", "JPG"}, "", [](const Parsed& p) {
             // -I in capitals acts as -i, and the conversion text is kept as typed, so JPG stays
             // upper case.
             EXPECT_EQ(p.run.inputRoot, "a b.png");
             EXPECT_EQ(p.run.outputFolder, "out");
             EXPECT_EQ(p.run.conversion, "JPG");
         }},
        {{"--input=in", "--output=out", "--conversion=png"}, "", [](const Parsed& p) {
             EXPECT_EQ(p.run.inputRoot, "in");
             EXPECT_EQ(p.run.outputFolder, "out");
             EXPECT_EQ(p.run.conversion, "png");
         }},
        // -i as the last parameter is rejected but still marks a console run.
        {{"-i"}, bad, [](const Parsed& p) { EXPECT_TRUE(p.run.consoleMode); }},
        {{"--input="}, bad, nullptr},
        {{"-o", "-q"}, bad, [](const Parsed& p) { EXPECT_FALSE(p.result.quiet); }},
        // The first error ends the loop.
        {{"--jpg-quality", "-q", "-p"}, bad, [](const Parsed& p) { EXPECT_FALSE(p.result.quiet || p.result.pause); }},
        {{"-q", "-p", "-d"}, "", [](const Parsed& p) {
             // With only quiet, pause and debug given, consoleMode stays false; none of these
             // switches marks a console run.
             EXPECT_TRUE(p.result.quiet && p.result.pause);
             EXPECT_EQ(p.run.runMode, RunMode::Debug);
             EXPECT_FALSE(p.run.consoleMode);
         }},
        // Help and version were answered before parsing; they are passed over.
        {{"-v", "-h", "--HELP", "-?", "--version"}, "", [](const Parsed& p) { EXPECT_FALSE(p.run.consoleMode); }},
        {{"--brightness=-50"}, "", [](const Parsed& p) {
             // A negative brightness after = is kept, and setting it also switches
             // doImageColorCorrection on, as --invert and --gamma do below.
             EXPECT_EQ(p.settings.adjustment.imageBrightness, -50);
             EXPECT_EQ(p.settings.adjustment.doImageColorCorrection, 1);
         }},
        {{"--width= 80 "}, "", [](const Parsed& p) { EXPECT_EQ(p.settings.transform.imageWidth, 80); }},
        {{"--png-interlaced=0"}, "", [](const Parsed& p) { EXPECT_EQ(p.settings.output.pngInterlaced, 1); }},
        {{"--rotation=0"}, "", [](const Parsed& p) { EXPECT_EQ(p.settings.transform.doImageRotation, 1); }},
        {{"--invert"}, "", [](const Parsed& p) {
             EXPECT_EQ(p.settings.adjustment.imageInvert, 1);
             EXPECT_EQ(p.settings.adjustment.doImageColorCorrection, 1);
         }},
        {{"--no-subfolders=1"}, "", [](const Parsed& p) { EXPECT_EQ(p.settings.advanced.keepSubfolders, 0); }},
        {{"--wm-text=hi there", "--wm-image=x.png"}, "", [](const Parsed& p) {
             // With both a text and an image, the one given later decides the kind: the image last
             // leaves doWatermark at 2.
             EXPECT_EQ(p.settings.watermark.doWatermark, 2);
             EXPECT_EQ(p.settings.watermark.text, "hi there");
             EXPECT_EQ(p.settings.watermark.image, "x.png");
         }},
        {{"--wm-image=x.png", "--wm-text=a=b"}, "", [](const Parsed& p) {
             // The text last gives 1. The value keeps everything after the first =, so a=b stays
             // whole.
             EXPECT_EQ(p.settings.watermark.doWatermark, 1);
             EXPECT_EQ(p.settings.watermark.text, "a=b");
         }},
        {{"--gamma=1.5"}, "", [](const Parsed& p) {
             // Gamma is a float, so it is compared with EXPECT_FLOAT_EQ.
             EXPECT_FLOAT_EQ(p.settings.adjustment.imageGamma, 1.5f);
             EXPECT_EQ(p.settings.adjustment.doImageColorCorrection, 1);
         }},
        {{"--gamma=-INFINITY"}, "", [](const Parsed& p) { EXPECT_TRUE(std::isinf(p.settings.adjustment.imageGamma)); }},
        {{"--jpg-save-as=progressive", "--wm-font-effect=strikethrought", "--png-compression=RLE"}, "",
         [](const Parsed& p) {
             // Keyword values match only the table's own words, in any letter case, and are stored
             // as codes. strikethrought is accepted here while STRIKETHROUGH is refused in the
             // next test.
             EXPECT_EQ(p.settings.output.jpgSaveAs, 3);
             EXPECT_EQ(p.settings.watermark.fontEffect, 2);
             EXPECT_EQ(p.settings.output.pngCompression, 1);
         }},
        {{"--dither=bayer4", "--threshold=$80"}, "", [](const Parsed& p) {
             // Choosing a dither algorithm or a threshold switches its do-flag on; $80 reads as
             // 128.
             EXPECT_EQ(p.settings.adjustment.imageDitherAlgorithm, 1);
             EXPECT_EQ(p.settings.adjustment.doImageDither, 1);
             EXPECT_EQ(p.settings.adjustment.imageThreshold, 128);
             EXPECT_EQ(p.settings.adjustment.doImageThreshold, 1);
         }},
        {{"--fr-solid-left=5", "--fr-solid-opacity=128", "--wm-text-position=topleft"}, "", [](const Parsed& p) {
             // Setting one frame side switches doFrame on, and the text position word topleft is
             // stored as code 0.
             EXPECT_EQ(p.settings.frame.solidLeft, 5);
             EXPECT_EQ(p.settings.frame.doFrame, 1);
             EXPECT_EQ(p.settings.frame.solidOpacity, 128);
             EXPECT_EQ(p.settings.watermark.textPosition, 0);
         }},
        {{"--file-timestamp=custom", "--file-timestamp-custom=1700000000"}, "", [](const Parsed& p) {
             // custom is stored as code 2, and the custom timestamp is taken as a plain whole
             // number.
             EXPECT_EQ(p.settings.advanced.fileTimestamp, 2);
             EXPECT_EQ(p.settings.advanced.customTimestamp, 1700000000);
         }},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.params);
        // The trace prints the whole parameter list on any failure, including failures inside the
        // check.
        SCOPED_TRACE(::testing::PrintToString(c.params));
        EXPECT_EQ(p.result.error, c.error);
        if (c.check) c.check(p);
    }
}

TEST(CommandLineParser, RefusesWhatItDoesNotUnderstand) {
    // Each parameter list must give exactly this error. A close misspelling gets a suggestion. An
    // option typed with one dash is quoted whole, value included, while a double-dash one is
    // quoted without its value. Whole numbers must be digits from end to end after any $ or %
    // prefix. Memory limits refuse zero, fractions, the GB suffix, negative values and values that
    // overflow.
    const struct {
        Parameters params;
        std::string error;
    } cases[] = {
        {{"--jpg-qualty=5", "-q"}, "Unknown option --jpg-qualty (did you mean --jpg-quality?)"},
        {{"-jpg-quality=5"}, "Unknown option -jpg-quality=5 (did you mean --jpg-quality?)"},
        {{"--Widht=10"}, "Unknown option --Widht (did you mean --width?)"},
        {{"--frobnicate"}, "Unknown option --frobnicate"},
        {{"-x"}, "Unknown option -x"},
        {{"-i", "a.png", "-T"}, "Unknown option -T"},
        // Whole numbers: all of the value, after the "$" and "%" prefixes.
        {{"--width=8OO"}, "Invalid width value"},
        {{"--width=abc"}, "Invalid width value"},
        {{"--jpg-quality=9x"}, "Invalid jpg-quality value"},
        {{"--jpg-bpp=$"}, "Invalid jpg-bpp value"},
        {{"--threshold=%102"}, "Invalid threshold value"},
        {{"--rotation=1.5"}, "Invalid rotation value"},
        {{"--threads=many"}, "Invalid threads value"},
        {{"--memory-limit=0"}, "Invalid memory-limit value"},
        {{"--memory-limit=1.5G"}, "Invalid memory-limit value"},
        {{"--memory-limit=4GB"}, "Invalid memory-limit value"},
        {{"--memory-limit=-1"}, "Invalid memory-limit value"},
        {{"--memory-limit=99999999999T"}, "Invalid memory-limit value"},
        {{"--gamma=1,5"}, "Invalid gamma value"},
        // Keywords: only the words of their table.
        {{"--tiff-compression=lzww"}, "Invalid tiff-compression value"},
        {{"--wm-font-effect=STRIKETHROUGH"}, "Invalid wm-font-effect value"},
        {{"--wm-text-size=proportional"}, "Invalid wm-text-size value"},
        {{"--avif-chroma=411"}, "Invalid avif-chroma value"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.params);
        EXPECT_EQ(p.result.error, c.error) << c.params[0];
        // quiet stays false even where -q follows the refused option, because the first error ends
        // parsing; the last check shows that a refused width leaves doImageResize at 0.
        EXPECT_FALSE(p.result.quiet);
    }
    // A refused value stores nothing.
    EXPECT_EQ(Parse({"--width=8OO"}).settings.transform.doImageResize, 0);
}

TEST(OptionTable, NamesAreUniqueUpperCaseAndMatchTheirSettings) {
    // Long and short names share one set, so a short name may not repeat any long one either.
    std::set<std::string_view> names, profileKeys;
    for (const OptionSpec& option : OptionTable()) {
        EXPECT_TRUE(names.insert(option.name).second) << option.name;
        if (!option.shortName.empty()) EXPECT_TRUE(names.insert(option.shortName).second) << option.shortName;
        // Stored names hold no lower-case letters; lookups such as
        // FindOption("--FR-SOLID-OPACITY") use the upper-case form.
        for (char c : option.name) EXPECT_FALSE(c >= 'a' && c <= 'z') << option.name;
        if (option.IsProfileKey()) EXPECT_TRUE(profileKeys.insert(option.ProfileKey()).second) << option.name;
        // A row carries a settings field exactly when it is valued or a flag and has no run
        // target; options that feed the run state carry none.
        EXPECT_EQ((option.IsValued() || option.kind == OptionKind::Flag) && option.run == RunTarget::None,
                  static_cast<bool>(option.field))
            << option.name;
        // Keyword rows, and only they, carry a word table, and every -BPP row uses the Bpp check.
        EXPECT_EQ(option.kind == OptionKind::Keyword, !option.words.empty()) << option.name;
        if (option.name.ends_with("-BPP")) EXPECT_EQ(option.check, ValueCheck::Bpp) << option.name;
    }
    // 135 counts long and short names together, so adding or removing an option changes it.
    EXPECT_EQ(names.size(), 135u);
    // --FR-SOLID-OPACITY is not itself a profile key; in profiles the same row is read under
    // --WM-SOLID-OPACITY.
    EXPECT_EQ(FindProfileKey("--FR-SOLID-OPACITY"), nullptr);
    EXPECT_EQ(FindProfileKey("--WM-SOLID-OPACITY"), FindOption("--FR-SOLID-OPACITY"));
    // Run-control options, such as input, quiet, threads and memory limit, work on the command
    // line only and are never profile keys.
    for (const char* notAKey : {"--INPUT", "-I", "--QUIET", "--PROFILE", "--DEBUG", "--PAUSE", "--OUTPUT", "--CONVERSION",
                                "--THREADS", "--SHARD", "--DRY-RUN", "--MEMORY-LIMIT"})
        EXPECT_EQ(FindProfileKey(notAKey), nullptr) << notAKey;
}

// Every word of every keyword option is read as its code, in any letter
// case, and printed back as the same word; the frame and watermark kinds
// are switched on by their options, never typed.
TEST(OptionTable, EveryKeywordRoundTripsWordToCodeToWord) {
    for (const OptionSpec& option : OptionTable()) {
        if (option.kind != OptionKind::Keyword) continue;
        // No keyword row may point at the frame or watermark kind tables, since those kinds are
        // set by their options and never typed.
        EXPECT_NE(option.words.data(), std::data(kFrameKinds)) << option.name;
        EXPECT_NE(option.words.data(), std::data(kWatermarkKinds)) << option.name;
        for (const ValueWord& row : option.words) {
            SCOPED_TRACE(std::string(option.name) + "=" + std::string(row.word));
            ASSERT_FALSE(row.word.empty());
            ConversionSettings settings;
            settings.SetDefaults(DefaultsVariant::Console);
            // Each word is applied lower-cased, so its match must ignore letter case; fresh
            // console defaults each time keep earlier words from leaking in.
            ASSERT_TRUE(ApplyOptionValue(option, LowerAscii(row.word), settings));
            const FieldPointer stored = option.field.In(settings);
            // The field pointer is a variant over field types. Arithmetic fields are read as
            // int32_t, and any other field type gives -1.
            const int32_t code = std::visit([](const auto* p) -> int32_t {
                if constexpr (std::is_arithmetic_v<std::remove_cvref_t<decltype(*p)>>) return static_cast<int32_t>(*p);
                else return -1;
            }, stored);
            EXPECT_EQ(code, row.code);
            // WordOfCode must give back the table's own spelling, not the lower-cased text that
            // was applied.
            EXPECT_EQ(WordOfCode(option.words, code), row.word);
        }
    }
}

// The manual quotes each check's error line from the row; the console prints
// the line of the refusal. They must be the same words.
TEST(OptionTable, CheckedRowsQuoteTheLineTheirRefusalPrints) {
    for (const OptionSpec& option : OptionTable()) {
        // Numeric checks quote the generic invalid-value line for the option's name. The two
        // watermark checks quote the console refusal text for their reason, with an empty detail.
        // DepthDemands and None have no message to compare.
        switch (option.check) {
        case ValueCheck::Bpp:
        case ValueCheck::Range:
        case ValueCheck::NotZero:
            EXPECT_EQ(option.checkMessage, InvalidValueText(option.name)) << option.name;
            break;
        case ValueCheck::WatermarkFont:
            EXPECT_EQ(option.checkMessage, ConsoleRefusalText({RefusalReason::WatermarkFont, ""})) << option.name;
            break;
        case ValueCheck::WatermarkImage:
            EXPECT_EQ(option.checkMessage, ConsoleRefusalText({RefusalReason::WatermarkImage, ""})) << option.name;
            break;
        case ValueCheck::DepthDemands:
        case ValueCheck::None: break;
        }
    }
}

// A row that shares another's debug line names a row that has one.
TEST(OptionTable, SharedDebugLinesNameARowWithALabel) {
    // shared counts the sharing rows, so the test fails if there are none instead of passing by
    // checking nothing.
    int shared = 0;
    for (const OptionSpec& option : OptionTable()) {
        if (option.sharesLineOf.empty()) continue;
        ++shared;
        // The owner that sharesLineOf names must exist and have a label, and the sharing row must
        // have none of its own.
        const OptionSpec* owner = FindOption(option.sharesLineOf);
        ASSERT_NE(owner, nullptr) << option.name;
        EXPECT_FALSE(owner->debugLabel.empty()) << option.name;
        EXPECT_TRUE(option.debugLabel.empty()) << option.name;
    }
    EXPECT_GT(shared, 0);
}

TEST(CommandLine, AddTakesEveryLaterParameterAsAPath) {
    struct Case {
        std::vector<const char*> args;
        // paths is nullopt when --add does not apply, and it is an empty vector when --add is
        // given with nothing after it.
        std::optional<std::vector<std::string>> paths;
    } cases[] = {
        {{"--add", "/p/a.png", "/p/b\"c.png", "-v", "/p/dir"},
         std::vector<std::string>{"/p/a.png", "/p/b\"c.png", "-v", "/p/dir"}},
        {{"--ADD=/p/a.png", "b.png"}, std::vector<std::string>{"/p/a.png", "b.png"}},
        {{"--add"}, std::vector<std::string>{}},
        {{"-i", "a.png", "--add", "b.png"}, std::nullopt},  // only first: the console's parameters stay its own
        {{"a.png"}, std::nullopt},
        {{"--addition"}, std::nullopt},
    };
    // --add applies only as the first parameter, in any case and with or without =. Every later
    // parameter, quotes and -v included, is taken as a path, while --addition is not --add.
    for (const Case& c : cases) {
        // argv starts with a program name, as main receives it, before ParametersFromArguments
        // turns it into Parameters.
        std::vector<char*> argv{const_cast<char*>("tolvane")};
        for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
        const Parameters params = ParametersFromArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(PathsToAdd(params), c.paths) << c.args.front();
    }
}
