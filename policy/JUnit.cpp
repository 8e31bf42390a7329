/*
 * Builds JUnit XML text from policy verdicts: JUnitHead opens the document and its single suite,
 * JUnitCase or JUnitErrorCase gives one testcase per file, and JUnitTail closes both. Every
 * attribute value and text body goes through XmlText, which escapes markup and replaces any byte
 * that does not start a well-formed UTF-8 character that XML allows. JUnitHead takes the final
 * counts, so it can only be built once every case has been counted.
 */
#include "policy/JUnit.h"

#include <cstdint>

namespace kelvara::policy {

namespace {

// Written once for every byte that XmlCharLength rejects.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence at `at` that XML may hold, or 0.
std::size_t XmlCharLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // Below 0x80 a byte is its own character; control bytes other than tab, newline and carriage
    // return are refused.
    if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    // Continuation bytes (0x80–0xBF) and 0xC0/0xC1, which could only start overlong forms, give 0,
    // as do leads from 0xF5 up, whose values would pass 0x10FFFF. A sequence running past the
    // text's end is also refused.
    const std::size_t length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    // Keeps the lead's payload bits: for a 3-byte lead, 0x7F >> 3 = 0x0F keeps its low four bits.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // Two-byte forms are already shortest because leads below 0xC2 were refused; E0 80 80 decodes
    // to 0 and is refused here as overlong.
    const bool shortest = (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000) || length == 2;
    const bool allowed = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
    return shortest && allowed ? length : 0;
}

std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + XmlText(value) + "\"";
}

}  // namespace

std::string XmlText(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // A rejected byte advances by one, so a cut sequence loses only its own bytes: E2 82 'A' gives
    // two replacements and then 'A'.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = XmlCharLength(text, at);
        if (length == 0) {
            escaped += kReplacement;
            ++at;
            continue;
        }
        switch (text[at]) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            // Written as character references because XML parsers turn a literal newline, carriage
            // return or tab inside an attribute value into a space.
            case '\n': escaped += "&#10;"; break;
            case '\r': escaped += "&#13;"; break;
            case '\t': escaped += "&#9;"; break;
            // Copies a multi-byte character whole, using the length already checked.
            default: escaped.append(text, at, length);
        }
        at += length;
    }
    return escaped;
}

std::string JUnitCase(const std::string& shown, const Verdict& verdict) {
    std::string xml = "    <testcase" + Attribute("classname", verdict.policy) + Attribute("name", shown);
    std::string fails, warnings, failNames;
    // Broken fail rules go into the <failure> body, with their rule names joined for its message;
    // warnings, prefixed "WARN ", go into <system-out>.
    for (const Failure& failure : verdict.failures) {
        const std::string line = FailureText(failure) + "\n";
        if (failure.severity == Severity::Fail) {
            fails += line;
            failNames += (failNames.empty() ? "" : "; ") + failure.rule;
        } else {
            warnings += "WARN " + line;
        }
    }
    // A file with no broken rule becomes a self-closing testcase.
    if (fails.empty() && warnings.empty()) return xml + "/>\n";
    xml += ">\n";
    // Gated on `passed` rather than on `fails`; Check clears `passed` exactly when a fail-severity
    // rule breaks, so for verdicts from Check the two agree.
    if (!verdict.passed) {
        xml += "      <failure" + Attribute("message", failNames) + Attribute("type", "policy") + ">" + XmlText(fails) +
               "</failure>\n";
    }
    if (!warnings.empty()) xml += "      <system-out>" + XmlText(warnings) + "</system-out>\n";
    return xml + "    </testcase>\n";
}

std::string JUnitErrorCase(const std::string& shown, const std::string& message, const std::string& code) {
    return "    <testcase" + Attribute("classname", "kelvara-report") + Attribute("name", shown) + ">\n      <error" +
           Attribute("message", message) + Attribute("type", code) + "/>\n    </testcase>\n";
}

// There is a single suite, so both the <testsuites> and the <testsuite> tag carry the same tests,
// failures and errors; skipped is always 0.
std::string JUnitHead(const std::string& policyName, const JUnitCounts& counts) {
    const auto numbers = [&] {
        return Attribute("tests", std::to_string(counts.tests)) + Attribute("failures", std::to_string(counts.failures)) +
               Attribute("errors", std::to_string(counts.errors));
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" + Attribute("name", "kelvara-report") + numbers() +
           ">\n  <testsuite" + Attribute("name", policyName) + numbers() + Attribute("skipped", "0") + ">\n";
}

std::string JUnitTail() { return "  </testsuite>\n</testsuites>\n"; }

}  // namespace kelvara::policy
