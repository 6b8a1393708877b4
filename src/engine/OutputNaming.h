#pragma once
// Output file names from the filename mask, the temporary names writers use,
// output subfolders and output file times.

#include <span>
#include <string>
#include <string_view>

#include "engine/ConversionJob.h"
#include "inputs/InputFileSet.h"
#include "engine/Watermark.h"
#include "settings/ConversionSettings.h"

namespace tolvane {

// The tokens in the order they are expanded.
std::span<const std::string_view> NamingTokens();
// The tokens whose values come from the rendered picture.
inline constexpr std::string_view kPictureTokens[] = {"%width%", "%height%", "%bpp%"};
// The tokens whose values the files before have moved.
inline constexpr std::string_view kCounterTokens[] = {"%n%", "%rnd%"};

// Whether expanding `text` reads any of `tokens` (lower case) for a file of
// `files`. Input names reach the text through the %filename% tokens and are
// expanded again by the tokens after them.
bool TextReadsTokens(const InputFileSet& files, std::string_view text, std::span<const std::string_view> tokens);

// `text` with every occurrence of `token`, in any letter case, replaced by
// the token's value for `file`.
std::string ExpandToken(const std::string& text, std::string_view token, const ConversionJob& job,
                        const ConversionFile& file);
// Every token of `text`, in token order; literal text is kept as it is.
std::string ExpandTokens(const std::string& text, const ConversionJob& job, const ConversionFile& file);
// The expander the watermark step uses for `file`. It reads the job and the
// file when called, so both must outlive it.
TokenExpander MakeTokenExpander(const ConversionJob& job, const ConversionFile& file);

// The output file name: the mask lower-cased (or the default mask when it is
// empty), its tokens expanded.
std::string ExpandMask(const AdvancedSettings& advanced, const ConversionJob& job, const ConversionFile& file);
// The folder outputs of `file` go to: the output folder, plus the file's
// subfolder when subfolders are kept.
std::string OutputFolderOf(const AdvancedSettings& advanced, const ConversionJob& job, const ConversionFile& file);
// True when a name made from the mask would leave the output folder: it
// begins with '/' or one of its components is "..". Token values never hold
// a '/', so the mask text alone decides; the expanded names are checked too,
// as a guard.
bool NameLeavesFolder(std::string_view name);
std::string BuildOutputPath(const AdvancedSettings& advanced, const ConversionJob& job, const ConversionFile& file);
// ".tolvane-", ten random letters and digits, "." and the output extension,
// then ".part", in the output file's folder.
std::string BuildTempPath(const AdvancedSettings& advanced, const ConversionJob& job, const ConversionFile& file);

// Creates the file's output subfolder, part by part, when subfolders are
// kept, below the run's opened output folder. Failures show later, when the
// output cannot be written.
void EnsureOutputSubfolder(const AdvancedSettings& advanced, const ConversionJob& job, const ConversionFile& file);
// Sets the output's modification time as `File Timestamp` asks, reaching it
// through `folder`; failures are ignored.
void ApplyFileTimestamp(const AdvancedSettings& advanced, const ConversionFile& file,
                        const OpenedFolder& folder = {});

}  // namespace tolvane
