#include "app/LowerCasePath.h"

namespace kelvara::app {

namespace {

void AppendCodePoint(QString& text, char32_t codePoint) {
    if (QChar::requiresSurrogates(codePoint)) {
        text.append(QChar(QChar::highSurrogate(codePoint)));
        text.append(QChar(QChar::lowSurrogate(codePoint)));
    } else {
        text.append(QChar(static_cast<char16_t>(codePoint)));
    }
}

}  // namespace

QString LowerCasePath(const QString& path) {
    QString lowered;
    lowered.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar unit = path.at(i);
        if (unit.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            AppendCodePoint(lowered, QChar::toLower(QChar::surrogateToUcs4(unit, path.at(i + 1))));
            ++i;
        } else if (unit.isSurrogate()) {
            lowered.append(unit);  // a stray half of a pair has no case; keep it as it is
        } else {
            // The simple one-to-one mapping: QString::toLower would turn some capitals, such as
            // a dotted capital I, into two characters.
            AppendCodePoint(lowered, QChar::toLower(char32_t{unit.unicode()}));
        }
    }
    return lowered;
}

}  // namespace kelvara::app
