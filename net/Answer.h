#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "platform/http/HttpRequest.h"

namespace net {

// A read-only look at one JSON value in which whatever is missing or of another type reads as
// its type's empty value: 0, "", false, an empty object or array. Handlers never fail on a
// missing member; they see the empty value. A view keeps its document alive, so it may
// outlive the Answer it came from.
class JsonView {
  public:
    JsonView() = default;
    JsonView(std::shared_ptr<const rapidjson::Document> document, const rapidjson::Value* value)
        : document_(std::move(document)), value_(value) {}

    bool exists() const { return value_ != nullptr; }
    bool isObject() const { return value_ && value_->IsObject(); }
    bool isArray() const { return value_ && value_->IsArray(); }
    bool isInt() const { return value_ && value_->IsInt(); }
    bool isString() const { return value_ && value_->IsString(); }

    JsonView operator[](std::string_view member) const;  // of an object
    JsonView at(std::size_t index) const;                // of an array
    std::size_t size() const;                            // of an array; 0 otherwise

    int asInt() const;  // an integer that fits an int; 0 otherwise
    std::string asString() const;
    bool asBool() const;

    int getInt(std::string_view member) const { return (*this)[member].asInt(); }
    std::string getString(std::string_view member) const { return (*this)[member].asString(); }
    bool getBool(std::string_view member) const { return (*this)[member].asBool(); }

  private:
    JsonView child(const rapidjson::Value* value) const { return JsonView(document_, value); }

    std::shared_ptr<const rapidjson::Document> document_;
    const rapidjson::Value* value_ = nullptr;
};

// One game-server answer, read the same way by every handler: the transfer must have
// succeeded, the body must be a JSON object, and its integer "status" must be 1.
class Answer {
  public:
    // Deeper nesting than any answer has is refused rather than risk the stack.
    static constexpr unsigned kMaxDepth = 64;

    static Answer read(const platform::HttpResponse& response);
    static Answer parse(std::string_view body);  // an answer whose transfer succeeded

    bool delivered() const { return delivered_; }  // the transport worked
    bool isObject() const { return root().isObject(); }
    int status() const { return root().getInt("status"); }
    bool accepted() const { return delivered_ && status() == 1; }
    JsonView root() const;
    JsonView operator[](std::string_view member) const { return root()[member]; }

  private:
    bool delivered_ = false;
    std::shared_ptr<const rapidjson::Document> document_;  // shared with every view
};

}  // namespace net
