#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// Builds one JSON object answer. The writer escapes every text, so names and events from
// the data or from users cannot break the document.
class JsonAnswer {
  public:
    explicit JsonAnswer(int status) {
        w_.StartObject();
        integer("status", status);
    }

    JsonAnswer& integer(const char* key, std::int64_t value) {
        w_.Key(key);
        w_.Int64(value);
        return *this;
    }
    JsonAnswer& text(const char* key, std::string_view value) {
        w_.Key(key);
        string(value);
        return *this;
    }
    // Nested structure: callers use the raw writer between key() and the matching end.
    rapidjson::Writer<rapidjson::StringBuffer>& key(const char* key) {
        w_.Key(key);
        return w_;
    }
    void string(std::string_view value) {
        w_.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }

    std::string finish() {
        w_.EndObject();
        return std::string(buffer_.GetString(), buffer_.GetSize());
    }

  private:
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> w_{buffer_};
};

// The answer of a refused request: a status other than 1 (and other than 2, which the mark
// toggle uses for success) and a short reason.
inline std::string failure(int status, std::string_view reason) {
    return JsonAnswer(status).text("msg", reason).finish();
}

}  // namespace server
