#include "platform/WebAddress.h"

#include <string>

#include "platform/AsciiCase.h"

namespace kelvara::platform {

namespace {

// The query parameters whose values sign or authorise a request: pre-signed addresses of
// object stores and content networks, and access tokens. Lower case.
constexpr std::string_view kSecretParameters[] = {
    "x-amz-signature", "x-amz-credential", "x-amz-security-token", "signature", "sig", "token", "access_token", "key",
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A parameter's name as a server reads it: escapes decoded, in lower case.
std::string ParameterName(std::string_view written) {
    std::string name;
    for (std::size_t i = 0; i < written.size(); ++i) {
        char c = written[i];
        if (c == '%' && i + 2 < written.size() && HexValue(written[i + 1]) >= 0 && HexValue(written[i + 2]) >= 0) {
            c = static_cast<char>(HexValue(written[i + 1]) * 16 + HexValue(written[i + 2]));
            i += 2;
        } else if (c == '+') {
            c = ' ';
        }
        name += AsciiToLower(c);
    }
    return name;
}

// Appends `parameters` ("name=value" pairs joined by '&' or ';') to `out`, with the value of
// each secret one replaced by "***".
void MaskParameters(std::string_view parameters, std::string& out) {
    for (;;) {
        const std::size_t end = parameters.find_first_of("&;");
        const std::string_view pair = parameters.substr(0, end);
        const std::size_t equals = pair.find('=');
        bool secret = false;
        if (equals != std::string_view::npos) {
            const std::string name = ParameterName(pair.substr(0, equals));
            for (const std::string_view candidate : kSecretParameters) secret = secret || name == candidate;
        }
        out += secret ? pair.substr(0, equals + 1) : pair;
        if (secret) out += "***";
        if (end == std::string_view::npos) return;
        out += parameters[end];
        parameters.remove_prefix(end + 1);
    }
}

}  // namespace

bool IsWebAddress(std::string_view name) {
    return StartsWithIgnoringCase(name, "http://") || StartsWithIgnoringCase(name, "https://") || IsS3Address(name);
}

bool IsS3Address(std::string_view name) { return StartsWithIgnoringCase(name, "s3://"); }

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
    // An s3:// address holds no secret (they come from the environment), and its key may hold '@'.
    if (!IsWebAddress(address) || IsS3Address(address)) return std::string(address);
    const std::size_t authority = address.find("://") + 3;
    std::string masked(address.substr(0, authority));
    std::string_view rest = address.substr(authority);
    // On the text as written, before any parsing: a password may hold '/', '?', '#' or '@'
    // unescaped, so the user information runs to the last '@'. An '@' in the path or query is
    // masked through with it; that hides a little more than needed, never a password.
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) {
        masked += "***";
        rest.remove_prefix(at);
    }
    std::size_t parameters = rest.find_first_of("?#");
    masked += rest.substr(0, parameters);
    // The query, and the fragment too, where some sign-in flows put an access token.
    while (parameters != std::string_view::npos) {
        masked += rest[parameters];
        rest.remove_prefix(parameters + 1);
        parameters = rest.find('#');
        MaskParameters(rest.substr(0, parameters), masked);
    }
    return masked;
}

}  // namespace kelvara::platform
