#include "platform/WebAddress.h"

namespace kelvara::platform {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsWebAddress(std::string_view name) {
    return StartsWithIgnoringCase(name, "http://") || StartsWithIgnoringCase(name, "https://");
}

std::string_view HostOf(std::string_view address) {
    if (!IsWebAddress(address)) return {};
    const std::size_t start = address.find("://") + 3;
    const std::size_t end = address.find_first_of("/?#", start);
    std::string_view authority = address.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        return close == std::string_view::npos ? authority.substr(1) : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.rfind(':'));
}

std::string MaskCredentials(std::string_view address) {
    if (!IsWebAddress(address)) return std::string(address);
    const std::size_t authority = address.find("://") + 3;
    // The authority ends at the first '/', '?' or '#'; its user information at its last '@'.
    const std::size_t authorityEnd = address.find_first_of("/?#", authority);
    const std::string_view host =
        address.substr(authority, authorityEnd == std::string_view::npos ? std::string_view::npos : authorityEnd - authority);
    const std::size_t at = host.rfind('@');
    if (at == std::string_view::npos) return std::string(address);
    std::string masked(address.substr(0, authority));
    masked += "***";
    masked += address.substr(authority + at);
    return masked;
}

}  // namespace kelvara::platform
