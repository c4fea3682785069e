#include "server/Form.h"

#include <charconv>

#include "records/TextEncoding.h"

namespace server {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string formDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

Form Form::parse(std::string_view body) {
    Form form;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            const std::string key = formDecode(pair.substr(0, eq));
            const std::string value =
                eq == std::string_view::npos ? std::string() : formDecode(pair.substr(eq + 1));
            form.utf8_ = form.utf8_ && records::isValidUtf8(key) && records::isValidUtf8(value);
            form.fields_.emplace(key, value);  // emplace keeps the first occurrence
        }
        start = end + 1;
    }
    return form;
}

std::string Form::text(const std::string& key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? std::string() : it->second;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

std::optional<std::int64_t> Form::integer(const std::string& key) const {
    const auto it = fields_.find(key);
    if (it == fields_.end()) return std::nullopt;
    return parseInteger(it->second);
}

}  // namespace server
