#pragma once

#include <string>

#include "board/Parsed.h"

// Whole-file reading and writing for the command line.
board::Parsed<std::string> readFile(const std::string& path);

// Writes through a temporary file beside the target and renames it into place, so a reader
// never sees half a file and a failed run leaves the old one intact.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error);
