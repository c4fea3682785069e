#include "host/JniSignature.h"

namespace host {

std::optional<std::vector<JniArgKind>> parseVoidSignature(std::string_view signature) {
    constexpr std::string_view kString = "Ljava/lang/String;";
    if (signature.size() < 3 || signature.front() != '(' ||
        signature.substr(signature.size() - 2) != ")V")
        return std::nullopt;
    std::string_view params = signature.substr(1, signature.size() - 3);
    std::vector<JniArgKind> kinds;
    while (!params.empty()) {
        if (params.front() == 'I') {
            kinds.push_back(JniArgKind::Int);
            params.remove_prefix(1);
        } else if (params.substr(0, kString.size()) == kString) {
            kinds.push_back(JniArgKind::String);
            params.remove_prefix(kString.size());
        } else {
            return std::nullopt;
        }
    }
    return kinds;
}

}  // namespace host
