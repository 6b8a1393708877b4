#pragma once
// The --shard option: which part of a split run this process converts.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "settings/RunState.h"

namespace tolvane {

// Looks up an environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The variables a scheduler gives each task its index in, in the order they
// are tried. The index of GNU parallel's PARALLEL_SEQ counts from 1.
std::span<const std::string_view> ShardIndexVariables();

// Reads "K/N" (0 <= K < N) or "env/N", where K is taken from the first of
// ShardIndexVariables() that is set. Answers the error text, or the empty
// text when `shard` was filled in.
std::string ParseShard(std::string_view value, const EnvironmentLookup& environment, ShardChoice& shard);

}  // namespace tolvane
