#pragma once

#include <QString>

namespace kelvara::app {

// Every upper-case letter to its lower-case form, one character for one, so the path keeps
// its length in characters and a multi-byte character is never split or joined.
QString LowerCasePath(const QString& path);

}  // namespace kelvara::app
