#pragma once

#include <string_view>

#include "platform/KeyValueStore.h"

namespace platform {

// Typed views of the text values in a store. Integers are decimal text read like atoi (the
// leading number, 0 when there is none); floats are written with six decimals and read like
// atof; flags are "0" and "1".
int getInt(const KeyValueStore& store, std::string_view key);
void setInt(KeyValueStore& store, std::string_view key, int value);
float getFloat(const KeyValueStore& store, std::string_view key);
void setFloat(KeyValueStore& store, std::string_view key, float value);
bool getFlag(const KeyValueStore& store, std::string_view key);
void setFlag(KeyValueStore& store, std::string_view key, bool value);

}  // namespace platform
