/*
 * Parses the --shard value into a shard index and count: "K/N" gives both directly, while "env/N"
 * takes K from the first scheduler variable that is set and not empty. Every number goes through
 * Count. An error comes back as message text, and `shard` is written only when the whole value
 * checks out.
 */
#include "cli/ShardOption.h"

#include <array>
#include <charconv>
#include <optional>

namespace tolvane {

namespace {

// ParseShard tries these in this order and stops at the first one that is set, so an earlier
// variable wins even when a later one is also present.
constexpr std::array<std::string_view, 4> kIndexVariables = {"SLURM_ARRAY_TASK_ID", "JOB_COMPLETION_INDEX",
                                                             "PARALLEL_SEQ", "TOLVANE_SHARD_INDEX"};

// Decimal digits only, as schedulers write them: no sign, no blanks.
std::optional<int32_t> Count(std::string_view text) {
    int32_t value = 0;
    // The digit check runs before from_chars because from_chars would otherwise accept a leading
    // minus, as in "-3".
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports result_out_of_range for text such as "3000000000", so counts beyond int32
    // are refused rather than wrapped.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::span<const std::string_view> ShardIndexVariables() { return kIndexVariables; }

std::string ParseShard(std::string_view value, const EnvironmentLookup& environment, ShardChoice& shard) {
    const std::string invalid = "Invalid shard value " + std::string(value) + ", expected K/N or env/N with 0 <= K < N";
    const size_t slash = value.find('/');
    // Only the first slash splits the value: "1/2/3" leaves "2/3" as the count text, and Count
    // rejects it.
    if (slash == std::string_view::npos) return invalid;
    const std::optional<int32_t> count = Count(value.substr(slash + 1));
    // N must be at least 1, so "0/0" is refused here before K is looked at.
    if (!count || *count < 1) return invalid;
    const std::string_view first = value.substr(0, slash);
    std::optional<int32_t> index;
    if (first == "env" || first == "ENV") {
        std::string_view from;
        for (std::string_view name : kIndexVariables) {
            const char* text = environment(std::string(name).c_str());
            // A variable set to the empty string counts as unset, and the loop moves on to the
            // next name.
            if (!text || !*text) continue;
            from = name;
            index = Count(text);
            // PARALLEL_SEQ counts from 1, so it is shifted down by one: PARALLEL_SEQ=4 with N=4
            // gives index 3, which is accepted, while PARALLEL_SEQ=0 is refused.
            if (index && name == "PARALLEL_SEQ") index = *index > 0 ? std::optional<int32_t>(*index - 1) : std::nullopt;
            // A bad value in the first set variable is an error of its own; later variables are
            // not tried as a fallback.
            if (!index || *index >= *count)
                return "Invalid shard index " + std::string(name) + "=" + text + " for " + std::to_string(*count) +
                       " shards";
            break;
        }
        // `from` stays empty only when no variable was set.
        if (from.empty()) {
            std::string names;
            for (std::string_view name : kIndexVariables) names += (names.empty() ? "" : ", ") + std::string(name);
            return "No shard index in the environment for --shard=" + std::string(value) + " (looked for " + names + ")";
        }
    } else {
        index = Count(first);
        if (!index || *index >= *count) return invalid;
    }
    shard.index = *index;
    shard.count = *count;
    return {};
}

}  // namespace tolvane
