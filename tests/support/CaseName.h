#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace tavlon_test {

// The name a table case gets in test listings and ctest: its description with every
// character other than a letter or digit as '_' ("chariot slides along a file" reads
// chariot_slides_along_a_file).
inline std::string caseName(std::string_view description) {
    std::string name(description);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

}  // namespace tavlon_test
