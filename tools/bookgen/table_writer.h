#pragma once

#include <span>
#include <string>

#include "engine/book.h"

namespace bookgen {

// Writes the book as a C++ source that defines engine::_arybook and engine::_bookorigin. The
// file is written beside the target and renamed over it, so a build that is stopped halfway
// never leaves half a table behind. Returns false (reason in *error) when it cannot be written.
bool write_table(const std::string& path, std::span<const engine::tagBOOK> book,
                 const engine::BookOrigin& origin, std::string* error);

}  // namespace bookgen
