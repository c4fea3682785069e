#pragma once

#include "tools/assetgen/Paint.h"

#include <string>

namespace assetgen {

// A filled triangle pointing along angle (radians), centred on (x, y).
void arrowHead(cairo_t* cr, double x, double y, double size, double angle);

// A simple line icon ("home", "share", "play", "undo", "sound", ...) in a square of side s
// centred on (cx, cy), in the current colour; nothing for an unknown name.
void icon(cairo_t* cr, const std::string& name, double cx, double cy, double s);

}  // namespace assetgen
