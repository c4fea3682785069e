#pragma once

#include <string>

namespace server {

// A 132 x 132 PNG head picture for users who bring none: a symmetric 5 x 5 pattern in one
// colour, both taken from a hash of the open id, so each user keeps a recognisable face.
std::string headPicturePng(const std::string& openid);

}  // namespace server
