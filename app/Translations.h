#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace kelvara::app {

// The folders searched for the program's .qm files: share/kelvara/translations beside the
// program's own folder, under the prefix it is installed in, or in the build folder.
QStringList TranslationFolders();

// The language the window speaks for these preferred languages (the first that is English,
// or that the program has a translation for): "de", "fr", or empty for English.
QString ChooseLanguage(const QStringList& preferred, const QStringList& folders);

// Loads the program's, Qt's and the report's texts in the user's language
// (QLocale::system().uiLanguages(), which follows LANGUAGE); English leaves every text as it
// is written. Call once, before any window opens. Returns the language chosen.
QString InstallTranslations(QCoreApplication& application);

}  // namespace kelvara::app
