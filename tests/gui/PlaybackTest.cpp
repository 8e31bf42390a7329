// Header Details' "Playback on this system" and its "Install Decoder..." button, in a process
// whose GStreamer registry has no plugins and whose codec installer is a script that records its
// arguments and exits with the code a test gives it. Both are set in main, before anything
// loads the decoder module, since GStreamer reads them when it starts.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/HeaderDetailsDialog.h"
#include "app/PlaybackSection.h"
#include "samples/AviBuilder.h"
#include "tests/FactsInspection.h"
#include "tests/TempFile.h"
#include "tests/WebServers.h"

namespace kelvara::app {
namespace {

testing::ScratchDir* scratch = nullptr;

std::filesystem::path Helper() { return scratch->path() / "installer"; }

// DIV3, which FFmpeg decodes, and Vorbis in its AVI tag, which only GStreamer maps.
facts::FileFacts TwoStreamFacts() {
    samples::FileLayout layout;
    samples::StreamLayout video = samples::VideoStream("DIV3", 25, 1, 250);
    video.bitmapWidth = 320, video.bitmapHeight = 240;
    layout.streams = {video, samples::AudioStream(0x674F, 2, 44100)};
    const testing::TempFile file(samples::BuildAvi(layout));
    RichTextDocument view;
    return *testing::CollectFacts(file.path().c_str(), view);
}

QTreeWidgetItem* Find(QTreeWidget* tree, const QString& section, const QString& name) {
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        const QTreeWidgetItem* top = *it;
        while (top->parent() != nullptr) top = top->parent();
        if (top->text(0) == section && (*it)->text(0) == name) return *it;
    }
    return nullptr;
}

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.emplace(TwoStreamFacts());
        answered = std::make_unique<QSignalSpy>(dialog->playback(), &PlaybackSection::Answered);
        // Worked out off the GUI thread: the dialog is there before the answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered->count() > 0; }, 20000));
    }

    std::optional<HeaderDetailsDialog> dialog;
    std::unique_ptr<QSignalSpy> answered;
};

// The answer reads first, on the group's row; what GStreamer and FFmpeg said sits folded below.
TEST_F(PlaybackTest, EachStreamShowsWhatPlaysItOrWhatIsMissing) {
    QTreeWidget* tree = dialog->tree();
    const QTreeWidgetItem* video = Find(tree, "Stream 1 (video)", kPlaybackGroup);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->text(1).toStdString(), "Plays here with FFmpeg (msmpeg4)");  // GStreamer has no plugins here
    EXPECT_EQ(Find(tree, "Stream 1 (video)", "GStreamer decoder")->text(1).toStdString(),
              "none installed; needs DivX MPEG-4 Version 3 decoder");
    const QTreeWidgetItem* audio = Find(tree, "Stream 2 (audio)", kPlaybackGroup);
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->text(1).startsWith("Needs a decoder: install gstreamer1.0-plugins-base")) << audio->text(1).toStdString();
    const QTreeWidgetItem* packages = Find(tree, "Stream 2 (audio)", "packages");
    ASSERT_NE(packages, nullptr);
    EXPECT_TRUE(packages->text(1).contains("gstreamer1.0-plugins-base")) << packages->text(1).toStdString();
    EXPECT_EQ(Find(tree, "Stream 2 (audio)", "FFmpeg")->text(1), "does not know the format");
    for (const QTreeWidgetItem* group : {video, audio}) EXPECT_FALSE(group->isExpanded());
    EXPECT_TRUE(dialog->installButton()->isEnabled());
    EXPECT_EQ(dialog->installButton()->text().toStdString(), kInstallDecoderButton);
}

// Every result of the installer gets its own message. Exit codes the helper may not give
// (200 and up, other than 201) are reported as invalid, a death by signal as a crash.
TEST_F(PlaybackTest, TheInstallerGetsEveryMissingDecoderAndEachResultItsMessage) {
    const struct {
        const char* exit;
        const char* message;
    } cases[] = {
        {"exit 1", "No package that provides the missing decoders was found."},
        {"exit 2", "The installation failed."},
        {"exit 4", "The installation was cancelled."},
        {"exit 200", "The codec installer gave an answer that could not be understood."},
        {"exit 201", "The codec installer could not be started."},
        {"kill -SEGV $$", "The codec installer stopped unexpectedly."},
        {"exit 3", "Some of the missing decoders were installed, not all."},
        {"exit 0", "The decoders were installed."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.exit);
        std::ofstream(Helper()) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n" << test.exit << "\n";
        std::filesystem::permissions(Helper(), std::filesystem::perms::owner_all);
        ASSERT_TRUE(dialog->installButton()->isEnabled());
        QSignalSpy finished(dialog->playback(), &PlaybackSection::InstallFinished);
        const int answersBefore = answered->count();
        QTest::mouseClick(dialog->installButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog->installButton()->isEnabled());  // one installation at a time
        EXPECT_EQ(dialog->installStatus()->text(), "The codec installer is running.");
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 10000));
        EXPECT_EQ(dialog->installStatus()->text().toStdString(), test.message);

        std::ifstream recorded(Helper().string() + ".args");
        const std::string args((std::istreambuf_iterator<char>(recorded)), std::istreambuf_iterator<char>());
        EXPECT_NE(args.find("--desktop-id=" KELVARA_APP_ID ".desktop\n"), std::string::npos) << args;
        EXPECT_NE(args.find("|DivX MPEG-4 Version 3 decoder|decoder-video/x-divx, divxversion=(int)3\n"),
                  std::string::npos) << args;
        EXPECT_NE(args.find("|Vorbis decoder|decoder-audio/x-vorbis\n"), std::string::npos) << args;

        const int result = finished.takeFirst().at(0).toInt();
        if (result == 0 || result == 3) {
            // Installed: the registry is updated and the answer shown again.
            ASSERT_TRUE(QTest::qWaitFor([&] { return answered->count() > answersBefore; }, 20000));
        }
        EXPECT_TRUE(dialog->installButton()->isEnabled());  // nothing was really installed
    }
}

TEST_F(PlaybackTest, WithoutAnInstallerTheButtonSaysSo) {
    const QByteArray saved = qgetenv("GST_INSTALL_PLUGINS_HELPER");
    qputenv("GST_INSTALL_PLUGINS_HELPER", (scratch->path() / "no-such-installer").string().c_str());
    QSignalSpy finished(dialog->playback(), &PlaybackSection::InstallFinished);
    QTest::mouseClick(dialog->installButton(), Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);  // at once: nothing was started
    EXPECT_EQ(dialog->installStatus()->text(), "This system has no codec installer.");
    EXPECT_TRUE(dialog->installButton()->isEnabled());
    qputenv("GST_INSTALL_PLUGINS_HELPER", saved);
}

}  // namespace
}  // namespace kelvara::app

int main(int argc, char** argv) {
    kelvara::testing::ScratchDir folder;
    kelvara::app::scratch = &folder;
    std::filesystem::create_directories(folder.path() / "no-plugins");
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", (folder.path() / "no-plugins").string().c_str());
    qputenv("GST_PLUGIN_PATH_1_0", "");
    qputenv("GST_REGISTRY_1_0", (folder.path() / "registry.bin").string().c_str());
    qputenv("GST_INSTALL_PLUGINS_HELPER", kelvara::app::Helper().string().c_str());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
