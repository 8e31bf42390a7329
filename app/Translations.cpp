#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QStringConverter>
#include <QTranslator>

#include <algorithm>
#include <cmath>

#include "platform-qt/RichEditCtrl.h"
#include "report/ReportFormats.h"
#include "report/Texts.h"

namespace kelvara::app {

namespace {

QString QmName(const QString& language) { return QStringLiteral("kelvara_") + language + QStringLiteral(".qm"); }

// The tabs after a translated report label that bring its value to the column the English
// label's tabs reach: the report's tab stops are half an inch apart, and a label starts at the
// first one.
int TabsAfter(const QFontMetricsF& metrics, double stop, const ReportLabel& label, const QString& translated) {
    const auto nextStop = [stop](double end) { return (std::floor(end / stop) + 1) * stop; };
    const double column = nextStop(stop + metrics.horizontalAdvance(QString::fromUtf8(label.english))) + (label.tabs - 1) * stop;
    const double first = nextStop(stop + metrics.horizontalAdvance(translated));
    return std::max(1, static_cast<int>(std::lround((column - first) / stop)) + 1);
}

// The report's surface takes its runs in Latin-1, as the file's own texts come; a translation
// that cannot be written so keeps the English text.
TextTable TranslatedCoreTexts() {
    TextTable table;
    for (const char* english : CoreTexts()) {
        const QString translated = QCoreApplication::translate(kCoreTextContext, english);
        if (translated == QString::fromUtf8(english)) continue;
        QStringEncoder latin1(QStringConverter::Latin1);
        const QByteArray bytes = latin1.encode(translated);
        if (latin1.hasError() || bytes.contains('\0')) continue;
        table.texts.emplace(english, bytes.toStdString());
    }
    const QFontMetricsF metrics(platform::qt::RichEditCtrl::ToQt(BuildReportFormats().LabelFormat).font());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double stop = (screen != nullptr ? screen->logicalDotsPerInchX() : 96.0) / 2.0;
    for (const ReportLabel& label : ReportLabels()) {
        const auto found = table.texts.find(std::string_view(label.english));
        if (found == table.texts.end()) continue;
        table.tabsAfter.emplace(label.english, TabsAfter(metrics, stop, label, QString::fromLatin1(found->second)));
    }
    return table;
}

}  // namespace

QStringList TranslationFolders() {
    return {QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kelvara/translations"))};
}

QString ChooseLanguage(const QStringList& preferred, const QStringList& folders) {
    for (const QString& name : preferred) {
        // "de-DE", "de_DE.UTF-8", "fr-CA": the language is the first part.
        const QString language = name.section(QRegularExpression(QStringLiteral("[-_.@]")), 0, 0).toLower();
        if (language.isEmpty()) continue;
        if (language == QLatin1String("en") || language == QLatin1String("c") || language == QLatin1String("posix")) {
            return {};
        }
        for (const QString& folder : folders) {
            if (QFileInfo::exists(folder + QLatin1Char('/') + QmName(language))) return language;
        }
    }
    return {};
}

QString InstallTranslations(QCoreApplication& application) {
    const QStringList folders = TranslationFolders();
    const QString language = ChooseLanguage(QLocale::system().uiLanguages(), folders);
    if (language.isEmpty()) return {};
    auto* own = new QTranslator(&application);
    bool loaded = false;
    for (const QString& folder : folders) {
        if (own->load(QmName(language), folder)) {
            loaded = true;
            break;
        }
    }
    if (!loaded) {
        delete own;
        return {};
    }
    application.installTranslator(own);
    // The toolkit's own dialogs and buttons: the file dialog, the message box's OK.
    auto* toolkit = new QTranslator(&application);
    if (toolkit->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        application.installTranslator(toolkit);
    } else {
        delete toolkit;
    }
    static const TextTable coreTexts = TranslatedCoreTexts();
    InstallTexts(&coreTexts);
    return language;
}

}  // namespace kelvara::app
