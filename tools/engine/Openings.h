#pragma once

#include <string>
#include <vector>

namespace tools {

// Openings for engine games: the first `minPlies` to `maxPlies` plies (picked at random) of
// random games from a games file (one game a line: the result, then the moves from the
// start), each legal and not yet over. Up to `count` of them, the same for the same seed.
std::vector<std::vector<std::string>> read_openings(const std::string& path, int count,
                                                    int minPlies, int maxPlies, unsigned seed);

}  // namespace tools
