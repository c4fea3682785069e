#include "net/Answer.h"

#include <rapidjson/reader.h>

namespace net {
namespace {

// Forwards parse events to the document and stops the parse once it nests too deep.
class DepthLimit {
  public:
    DepthLimit(rapidjson::Document& target, unsigned maxDepth)
        : target_(target), maxDepth_(maxDepth) {}

    bool Null() { return target_.Null(); }
    bool Bool(bool b) { return target_.Bool(b); }
    bool Int(int i) { return target_.Int(i); }
    bool Uint(unsigned u) { return target_.Uint(u); }
    bool Int64(int64_t i) { return target_.Int64(i); }
    bool Uint64(uint64_t u) { return target_.Uint64(u); }
    bool Double(double d) { return target_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) {
        return target_.RawNumber(s, n, copy);
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) {
        return target_.String(s, n, copy);
    }
    bool StartObject() { return enter() && target_.StartObject(); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return target_.Key(s, n, copy); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return target_.EndObject(members);
    }
    bool StartArray() { return enter() && target_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return target_.EndArray(elements);
    }

  private:
    bool enter() { return ++depth_ <= maxDepth_; }

    rapidjson::Document& target_;
    unsigned maxDepth_;
    unsigned depth_ = 0;
};

}  // namespace

JsonView JsonView::operator[](std::string_view member) const {
    if (!isObject()) return {};
    const auto it = value_->FindMember(rapidjson::Value(
        rapidjson::StringRef(member.data(), static_cast<rapidjson::SizeType>(member.size()))));
    return it == value_->MemberEnd() ? JsonView() : child(&it->value);
}

JsonView JsonView::at(std::size_t index) const {
    if (!isArray() || index >= value_->Size()) return {};
    return child(&(*value_)[static_cast<rapidjson::SizeType>(index)]);
}

std::size_t JsonView::size() const {
    return isArray() ? value_->Size() : 0;
}

int JsonView::asInt() const {
    return value_ && value_->IsInt() ? value_->GetInt() : 0;
}

std::string JsonView::asString() const {
    if (!value_ || !value_->IsString()) return {};
    return std::string(value_->GetString(), value_->GetStringLength());
}

bool JsonView::asBool() const {
    return value_ && value_->IsBool() && value_->GetBool();
}

Answer Answer::read(const platform::HttpResponse& response) {
    if (!response.succeeded) return Answer();
    return parse(response.body);
}

Answer Answer::parse(std::string_view body) {
    Answer answer;
    answer.delivered_ = true;
    auto document = std::make_shared<rapidjson::Document>();
    // Iterative, so the parse itself never recurses; the limit keeps later readers safe.
    rapidjson::MemoryStream stream(body.data(), body.size());
    bool parsed = false;
    auto generator = [&stream, &parsed](rapidjson::Document& target) {
        DepthLimit limit(target, kMaxDepth);
        rapidjson::Reader reader;
        reader.Parse<rapidjson::kParseIterativeFlag>(stream, limit);
        parsed = !reader.HasParseError();
        return parsed;
    };
    // Populate keeps no parse result of its own; `parsed` is the only verdict.
    document->Populate(generator);
    if (parsed) answer.document_ = std::move(document);
    return answer;
}

JsonView Answer::root() const {
    return document_ ? JsonView(document_, document_.get()) : JsonView();
}

}  // namespace net
