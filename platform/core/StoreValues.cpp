/*
 * Keeps integers, floats and flags as decimal text in a key-value store and parses them back; text
 * that does not start with a number reads as zero.
 */
#include "platform/core/StoreValues.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

int getInt(const KeyValueStore& store, std::string_view key) {
    // strtol saturates instead of overflowing as atoi may; otherwise the same reading.
    const std::string text = store.getString(key);
    const long v = std::strtol(text.c_str(), nullptr, 10);
    // Matters where long has 64 bits: "3000000000" reads as 2147483647.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

void setInt(KeyValueStore& store, std::string_view key, int value) {
    store.setString(key, std::to_string(value));
}

float getFloat(const KeyValueStore& store, std::string_view key) {
    return static_cast<float>(std::atof(store.getString(key).c_str()));
}

void setFloat(KeyValueStore& store, std::string_view key, float value) {
    char text[64];
    // Keeps six decimals, so 0.1234567 is stored as "0.123457". The largest float needs 39 digits
    // before the point and still fits.
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    store.setString(key, text);
}

bool getFlag(const KeyValueStore& store, std::string_view key) {
    return getInt(store, key) != 0;
}

void setFlag(KeyValueStore& store, std::string_view key, bool value) {
    store.setString(key, value ? "1" : "0");
}

}  // namespace platform
