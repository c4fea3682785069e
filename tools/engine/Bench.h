#pragma once

#include <iosfwd>

namespace tools {

// Searches a fixed set of positions at a level with the book and the root noise off, and
// prints nodes and time per position and then "bench nodes <N> nps <M>". The node count is a
// signature of the search: it changes only when the search does.
int runBench(int level, std::ostream& out);

}  // namespace tools
