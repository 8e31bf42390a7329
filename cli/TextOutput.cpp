#include "cli/TextOutput.h"

#include <cerrno>
#include <cstdlib>

#include <unistd.h>

#include "report/CharFormat.h"

namespace kelvara::cli {

bool UseColor(ColorMode mode) {
    switch (mode) {
        case ColorMode::Always: return true;
        case ColorMode::Never: return false;
        case ColorMode::Auto: break;
    }
    const char* noColor = std::getenv("NO_COLOR");
    return (noColor == nullptr || *noColor == '\0') && ::isatty(STDOUT_FILENO) == 1;
}

void AppendStyled(std::string& out, const RichTextDocument& report) {
    for (const RichTextDocument::Run& run : report.Runs()) {
        const CharFormat& format = run.format;
        std::string codes;
        auto add = [&codes](const char* code) {
            if (!codes.empty()) {
                codes += ';';
            }
            codes += code;
        };
        // Italic is not carried over: every run has it, and values are to stay plain. Headings
        // are red and labels green by what they are, not by the colour the window gives them.
        if ((format.dwMask & kCfmBold) != 0 && (format.dwEffects & kCfeBold) != 0) add("1");
        if ((format.dwMask & kCfmUnderline) != 0 && (format.dwEffects & kCfeUnderline) != 0) add("4");
        if (run.role == RunRole::Heading) add("31");
        if (run.role == RunRole::Label) add("32");
        if (codes.empty()) {
            out += run.text;
            continue;
        }
        out += "\x1b[";
        out += codes;
        out += 'm';
        out += run.text;
        out += "\x1b[0m";
    }
}

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace kelvara::cli
