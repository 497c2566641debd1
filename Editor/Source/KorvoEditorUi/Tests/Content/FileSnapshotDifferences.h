#pragma once

// A folder's files as path -> bytes, and the paths where two such snapshots differ, so a failing
// test names files instead of printing their bytes. Each test takes its own snapshot: what it
// records of links and folders is the test's own concern.

#include <map>
#include <string>
#include <vector>

using FFileSnapshot = std::map<std::string, std::string>;

// The paths Found holds otherwise than Expected or lacks, in Expected's order, then the paths
// only Found holds.
std::vector<std::string> ListDifferences(const FFileSnapshot& Expected, const FFileSnapshot& Found);
