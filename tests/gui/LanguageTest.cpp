// The window in the user's language: the program's own start-up (InspectorApp) in a child
// process per language setting, with the .qm files as the build installs them, reporting what
// the window then shows.
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/MainDialog.h"
#include "app/Resources.h"
#include "platform-qt/RichEditCtrl.h"
#include "samples/AviBuilder.h"
#include "tests/ProgramRun.h"

namespace {

std::string self;

// In the child: the Open button's text, the report's first label for `path`, and the Cancel
// button of Qt's own button box, one a line.
int Probe(int argc, char** argv, const char* path) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kelvara::app::InspectorApp application(argc, argv);
    kelvara::app::MainDialog dialog;
    dialog.OpenAviFile(path);
    const auto* open = qobject_cast<QPushButton*>(dialog.GetDlgItem(kelvara::app::IDC_OPEN_BUTTON));
    const auto* view = qobject_cast<kelvara::platform::qt::RichEditCtrl*>(dialog.GetDlgItem(kelvara::app::IDC_REPORT_VIEW));
    // "  General:\n\tType:\t\t\tAVI\n…": the first label follows the first line's end.
    const QString report = QString::fromLatin1(view->PlainText());
    const QString label = report.section(QLatin1Char('\n'), 1, 1).section(QLatin1Char('\t'), 1, 1);
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    const QString lines = open->text() + QLatin1Char('\n') + label + QLatin1Char('\n') +
                          box.button(QDialogButtonBox::Cancel)->text() + QLatin1Char('\n');
    std::fputs(lines.toStdString().c_str(), stdout);
    return 0;
}

TEST(LanguageTest, TheWindowSpeaksTheUsersLanguageAndEnglishStaysAsWritten) {
    kelvara::testing::ScratchDir scratch;
    const std::string sample = (scratch.path() / "sample.avi").string();
    kelvara::samples::WriteFile(sample, kelvara::samples::TwoStreamExampleAvi());
    struct Case {
        std::vector<std::string> environment;
        std::string shown;  // the three lines the child prints
    };
    // The locale categories that would outrank LANG are cleared in every case.
    const std::vector<std::string> clear{"LC_ALL=", "LC_MESSAGES="};
    const Case cases[] = {
        {{"LANGUAGE=de", "LANG=C.UTF-8"}, "AVI-Datei \u00f6ffnen\nTyp:\nAbbrechen\n"},
        {{"LANGUAGE=fr", "LANG=C.UTF-8"}, "Ouvrir un AVI\nType\u00a0:\nAnnuler\n"},
        {{"LANGUAGE=", "LANG=C"}, "Open AVI File\nType:\nCancel\n"},
        // LANG alone chooses as well; a user who puts English first gets English, though a
        // language with a translation follows it.
        {{"LANGUAGE=", "LANG=de_DE.UTF-8"}, "AVI-Datei \u00f6ffnen\nTyp:\nAbbrechen\n"},
        {{"LANGUAGE=en:fr", "LANG=fr_FR.UTF-8"}, "Open AVI File\nType:\nCancel\n"},
        // A language without a translation passes on to the next one the user reads.
        {{"LANGUAGE=ja:fr", "LANG=C.UTF-8"}, "Ouvrir un AVI\nType\u00a0:\nAnnuler\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> environment = clear;
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        const kelvara::testing::ToolRun run = kelvara::testing::RunProgram(self, {"--probe", sample}, environment);
        const std::string settings = c.environment[0] + " " + c.environment[1];
        EXPECT_EQ(run.status, 0) << settings << ": " << run.err;
        EXPECT_EQ(run.out, c.shown) << settings;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--probe") return Probe(1, argv, argv[2]);
    self = argv[0];
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
