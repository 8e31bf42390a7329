// Grabs the main dialog with the report of a file, the About box and the Header Details of the
// file, to PNG pictures for the README; the main dialog also with high-contrast colours; with
// a FOLDER, its collection window too.
// Usage: kelvara-screenshots AVI_FILE OUTPUT_FOLDER [FOLDER]
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTableView>
#include <QTimer>

#include <cstdio>

#include "app/AboutDialog.h"
#include "app/FileChooser.h"
#include "app/FolderWindow.h"
#include "app/HeaderDetailsDialog.h"
#include "app/MainDialog.h"
#include "app/PlaybackSection.h"
#include "app/ViewSettings.h"
#include "app/Translations.h"
#include "platform-qt/MessageBox.h"

namespace {

class FixedChoice : public kelvara::app::FileChooser {
public:
    explicit FixedChoice(QString path) : path_(std::move(path)) {}
    QString ChooseAviFile(QWidget*) override { return path_; }

private:
    QString path_;
};

class Failure : public kelvara::MessageSink {
public:
    void ShowMessage(std::string_view text, std::string_view, kelvara::MessageIcon) override {
        std::fprintf(stderr, "kelvara-screenshots: %.*s\n", static_cast<int>(text.size()), text.data());
        failed = true;
    }
    bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Settings of its own: the pictures show the defaults, and the user's choices stay as they are.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // In the language of the session, as the program itself: LANGUAGE=de gives German pictures.
    kelvara::app::InstallTranslations(app);
    if (argc != 3 && argc != 4) {
        std::fputs("usage: kelvara-screenshots AVI_FILE OUTPUT_FOLDER [FOLDER]\n", stderr);
        return 64;
    }
    const QDir output(QString::fromLocal8Bit(argv[2]));
    FixedChoice chooser(QString::fromLocal8Bit(argv[1]));
    Failure messages;
    kelvara::app::MainDialog dialog(chooser, messages);
    dialog.Create();
    dialog.show();
    dialog.OnOpenAviFile();
    if (messages.failed) {
        return 1;
    }
    int status = 0;
    // Shows a modal dialog, grabs it once it has been drawn, then closes it.
    const auto grabModal = [&](QDialog& modal, const QString& name) {
        QTimer::singleShot(200, &modal, [&modal, &output, &status, name] {
            if (!modal.grab().save(output.filePath(name))) {
                status = 1;
            }
            modal.accept();
        });
        modal.exec();
    };
    QTimer::singleShot(200, [&] {
        if (!dialog.grab().save(output.filePath(QStringLiteral("kelvara-main.png")))) {
            status = 1;
        }
        kelvara::app::ViewSettings::Instance().SetHighContrast(true);
        if (!dialog.grab().save(output.filePath(QStringLiteral("kelvara-main-high-contrast.png")))) {
            status = 1;
        }
        kelvara::app::ViewSettings::Instance().SetHighContrast(false);
        kelvara::app::AboutDialog about(&dialog);
        about.Create();
        grabModal(about, QStringLiteral("kelvara-about.png"));
        // The report view's Header Details, for the file shown.
        if (!dialog.shownFacts()) {
            status = 1;
        } else {
            kelvara::app::HeaderDetailsDialog details(*dialog.shownFacts(), &dialog);
            // With the playback answers in, which come from a thread of their own.
            QEventLoop answered;
            QObject::connect(details.playback(), &kelvara::app::PlaybackSection::Answered, &answered, &QEventLoop::quit);
            QTimer::singleShot(15000, &answered, &QEventLoop::quit);
            if (details.playback()->answers().empty()) answered.exec();
            grabModal(details, QStringLiteral("kelvara-details.png"));
        }
        if (argc != 4) {
            app.quit();
            return;
        }
        // The collection window once every row and every answer is in, with a few rows chosen.
        auto* folder = new kelvara::app::FolderWindow(nullptr);
        folder->resize(1660, 420);
        folder->show();
        QObject::connect(folder, &kelvara::app::FolderWindow::PlayableFinished, folder, [&, folder] {
            QTimer::singleShot(300, folder, [&, folder] {
                folder->table()->selectRow(2);
                folder->table()->setFocus();
                if (!folder->grab().save(output.filePath(QStringLiteral("kelvara-folder.png")))) status = 1;
                folder->close();
                app.quit();
            });
        });
        folder->Open({argv[3]});
    });
    app.exec();
    return status;
}
