/*
 * Builds the Header Details dialog: a two-column tree of name and value rows describing one AVI
 * file's facts, followed by a playback section and a decoder-install button. The constructor calls
 * Fill, which turns the facts into sections: the file, the main header, each video or audio
 * stream, OpenDML, the index, INFO tags and findings. The helpers in the anonymous namespace turn
 * raw keys, codes and numbers into translated words: Label and AddFields for field lists,
 * StreamFlagsText, VideoStandardText and LanguageText for coded values, and Describe for findings.
 * Fill records one tree item per stream in streamSections_, and the constructor hands that vector
 * to PlaybackSection, so Fill has to run first. The current row can be copied as tab-separated
 * text, either from the shortcut or from the context menu.
 */
#include "app/HeaderDetailsDialog.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

#include "app/PlaybackSection.h"
#include "facts/FactFields.h"
#include "facts/Findings.h"
#include "inspection/Streams.h"
#include "platform/FileText.h"
#include "report/Texts.h"

namespace kelvara::app {

namespace {

using facts::FieldValue;
using facts::Fields;
using facts::Overloaded;

// Texts from the file as every front end reads them: UTF-8, else Windows-1252.
QString FromFile(const std::string& text) { return QString::fromStdString(platform::FileTextToUtf8(text)); }

// Turns each byte into the code point of the same value, with no decoding; it is used for ASCII
// tags such as INFO ids.
QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// The fields' keys as people read them; JSON and --details keep the keys. A key added later
// shows its words split at the capitals until it gets a label here.
QString Label(std::string_view key) {
    // Each label is marked with QT_TRANSLATE_NOOP in the dialog's context, so it is collected for
    // translation and later translated by HeaderDetailsDialog::tr under that same context.
    static constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
        {"microsecondsPerFrame", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Microseconds per frame")},
        {"maxBytesPerSecond", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Maximum bytes per second")},
        {"totalFrames", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Total frames")},
        {"initialFrames", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Initial frames")},
        {"suggestedBufferSize", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Suggested buffer size")},
        {"sampleSize", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Sample size")},
        {"bitCount", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Bits per pixel")},
        {"imageSize", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Image size")},
        {"formatTag", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Format tag")},
        {"samplesPerSecond", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Samples per second")},
        {"averageBytesPerSecond", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Average bytes per second")},
        {"blockAlign", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Block align")},
        {"bitsPerSample", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Bits per sample")},
        {"displayAspectRatio", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Display aspect ratio")},
        {"fieldsPerFrame", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Fields per frame")},
        {"frameWidth", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Frame width")},
        {"frameHeight", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Frame height")},
        {"verticalRefreshRate", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Vertical refresh rate")},
        {"videoStandard", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Video standard")},
        {"streams", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Streams")},
        {"width", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Width")},
        {"height", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Height")},
        {"flags", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Flags")},
        {"handler", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Handler")},
        {"type", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Type")},
        {"priority", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Priority")},
        {"language", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Language")},
        {"scale", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Scale")},
        {"rate", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Rate")},
        {"start", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Start")},
        {"length", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Length")},
        {"quality", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Quality")},
        {"planes", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Planes")},
        {"compression", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Compression")},
        {"channels", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Channels")},
        {"idx1", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Index chunk (idx1)")},
        {"idx1Entries", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Index entries")},
        {"superIndex", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Super index")},
        {"riffSegments", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "RIFF segments")},
        // The main header's flags, within one line.
        {"hasIndex", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "has index")},
        {"mustUseIndex", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "must use index")},
        {"trustChunkType", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "trusts chunk types")},
        {"wasCaptureFile", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "capture file")},
    };
    // A linear scan through the table; the first key that matches exactly wins, and the case of
    // the key matters.
    for (const auto& [name, label] : kLabels) {
        if (name == key) return HeaderDetailsDialog::tr(label.data());
    }
    // Each capital letter becomes a space followed by its lower-case form, and every other byte is
    // copied unchanged. For example, "superIndexEntries" becomes "super index entries", and
    // AddFields then capitalises it to "Super index entries".
    QString words;
    for (const char character : key) {
        if (character >= 'A' && character <= 'Z') {
            words += QLatin1Char(' ');
            words += QLatin1Char(static_cast<char>(character - 'A' + 'a'));
        } else {
            words += QLatin1Char(character);
        }
    }
    return words;
}

// An INFO tag in words, with its id for those who look it up: "Title (INAM)". An id without
// a name here shows as itself.
QString InfoLabel(const std::string& id) {
    // The ids are the four-character INFO chunk ids. Each name is marked for translation in the
    // dialog's context, in the same way as the field labels.
    static constexpr std::pair<std::string_view, std::string_view> kInfoNames[] = {
        {"IARL", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Archival location")}, {"IART", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Artist")},     {"ICMS", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Commissioned by")}, {"ICMT", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Comments")},
        {"ICOP", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Copyright")},         {"ICRD", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Created")},    {"ICRP", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Cropped")},         {"IDIM", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Dimensions")},
        {"IDPI", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Dots per inch")},     {"IENG", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Engineer")},   {"IGNR", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Genre")},           {"IKEY", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Keywords")},
        {"ILGT", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Lightness")},         {"IMED", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Medium")},     {"INAM", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Title")},           {"IPLT", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Palette colours")},
        {"IPRD", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Product")},           {"ISBJ", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Subject")},    {"ISFT", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Software")},        {"ISHP", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Sharpness")},
        {"ISRC", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Source")},            {"ISRF", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Source form")}, {"ITCH", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Technician")},
        {"ILNG", QT_TRANSLATE_NOOP("kelvara::app::HeaderDetailsDialog", "Language")},
    };
    // A known id gives a translated name with the raw id in parentheses; an unknown id is decoded
    // like any other text from the file.
    for (const auto& [tag, name] : kInfoNames) {
        if (tag == id) return HeaderDetailsDialog::tr("%1 (%2)").arg(HeaderDetailsDialog::tr(name.data()), Latin1(tag));
    }
    return FromFile(id);
}

// Digits is a minimum width padded with zeros, so larger values grow wider. For example, Hex(0x55,
// 4) gives "0x0055", and Hex(0x12345, 4) gives "0x12345".
QString Hex(std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return QString::fromLatin1(text);
}

// Upper-cases only the first character and leaves the rest as they are; an empty string passes
// through unchanged.
QString Capitalised(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

// The stream header's dwFlags by name; bits without one in hexadecimal.
QString StreamFlagsText(std::uint64_t flags) {
    // The named bits come first, in a fixed order, and any remaining bits follow as one
    // hexadecimal value. For example, 0x00010003 becomes "disabled, palette changes, 0x00000002".
    QStringList set;
    if ((flags & 0x00000001) != 0) set << HeaderDetailsDialog::tr("disabled");         // AVISF_DISABLED
    if ((flags & 0x00010000) != 0) set << HeaderDetailsDialog::tr("palette changes");  // AVISF_VIDEO_PALCHANGES
    // Clears both named bits, so only the bits without a name remain.
    if (const std::uint64_t other = flags & ~std::uint64_t{0x00010001}; other != 0) {
        set << Hex(other, 8);
    }
    return set.isEmpty() ? HeaderDetailsDialog::tr("none") : set.join(QStringLiteral(", "));
}

// The video properties' VideoStandard by name.
QString VideoStandardText(std::uint64_t standard) {
    // Values 1 to 3 are the standards' own names and are not translated; any other value keeps its
    // number in the text.
    switch (standard) {
        case 0: return HeaderDetailsDialog::tr("unknown");
        case 1: return QStringLiteral("PAL");
        case 2: return QStringLiteral("NTSC");
        case 3: return QStringLiteral("SECAM");
        default: return HeaderDetailsDialog::tr("unknown (%1)").arg(standard);
    }
}

// The stream header's wLanguage is a Windows language id: its low ten bits name the language,
// the rest the country or script, which the id in parentheses keeps.
QString LanguageText(std::uint64_t id) {
    // Zero is reported as "not given" rather than as an unknown language.
    if (id == 0) return HeaderDetailsDialog::tr("not given");
    static constexpr std::pair<unsigned, const char*> kPrimaryLanguages[] = {
        {0x01, "ar"}, {0x02, "bg"}, {0x03, "ca"}, {0x04, "zh"}, {0x05, "cs"}, {0x06, "da"}, {0x07, "de"},
        {0x08, "el"}, {0x09, "en"}, {0x0A, "es"}, {0x0B, "fi"}, {0x0C, "fr"}, {0x0D, "he"}, {0x0E, "hu"},
        {0x0F, "is"}, {0x10, "it"}, {0x11, "ja"}, {0x12, "ko"}, {0x13, "nl"}, {0x14, "nb"}, {0x15, "pl"},
        {0x16, "pt"}, {0x17, "rm"}, {0x18, "ro"}, {0x19, "ru"}, {0x1A, "hr"}, {0x1B, "sk"}, {0x1C, "sq"},
        {0x1D, "sv"}, {0x1E, "th"}, {0x1F, "tr"}, {0x20, "ur"}, {0x21, "id"}, {0x22, "uk"}, {0x23, "be"},
        {0x24, "sl"}, {0x25, "et"}, {0x26, "lv"}, {0x27, "lt"}, {0x29, "fa"}, {0x2A, "vi"}, {0x2B, "hy"},
        {0x2C, "az"}, {0x2D, "eu"}, {0x2F, "mk"}, {0x36, "af"}, {0x37, "ka"}, {0x38, "fo"}, {0x39, "hi"},
        {0x3E, "ms"}, {0x3F, "kk"}, {0x41, "sw"}, {0x43, "uz"}, {0x45, "bn"}, {0x46, "pa"}, {0x47, "gu"},
        {0x49, "ta"}, {0x4A, "te"}, {0x4B, "kn"}, {0x4C, "ml"}, {0x4E, "mr"}, {0x56, "gl"},
    };
    // The full id, including the country bits, is kept in the text as four hexadecimal digits.
    const QString code = Hex(id, 4);
    for (const auto& [primary, iso] : kPrimaryLanguages) {
        // Only the low ten bits are compared. For example, 0x0409 and 0x0809 both match 0x09, and
        // each gives "English" followed by its own id.
        if (primary != (id & 0x3FF)) continue;
        const QLocale::Language language = QLocale(QString::fromLatin1(iso)).language();
        // A code that QLocale cannot resolve ends the search, and the id is shown as unknown.
        if (language == QLocale::C || language == QLocale::AnyLanguage) break;
        return QStringLiteral("%1 (%2)").arg(QLocale::languageToString(language), code);
    }
    return HeaderDetailsDialog::tr("unknown (%1)").arg(code);
}

// Always three decimals followed by " s"; for example, 12.5 gives "12.500 s".
QString Seconds(double seconds) { return QString::number(seconds, 'f', 3) + QStringLiteral(" s"); }

// Gives one text for every alternative of FieldValue. Doubles use 17 significant digits, so the
// whole value is shown.
QString ValueText(const FieldValue& value) {
    return std::visit(Overloaded{[](const facts::Null&) { return HeaderDetailsDialog::tr("none"); },
                                 [](bool on) { return on ? HeaderDetailsDialog::tr("yes") : HeaderDetailsDialog::tr("no"); },
                                 [](std::int64_t number) { return QString::number(number); },
                                 [](std::uint64_t number) { return QString::number(number); },
                                 [](double number) { return QString::number(number, 'g', 17); },
                                 [](const std::string& text) { return FromFile(text); },
                                 [](const facts::Flags& flags) {
                                     // A flag set lists only the flags that are on, by their
                                     // labels. For example, hasIndex and mustUseIndex give "has
                                     // index, must use index"; with none on, it gives "none".
                                     QStringList set;
                                     for (const auto& [name, on] : flags) {
                                         if (on) set << Label(name);
                                     }
                                     return set.isEmpty() ? HeaderDetailsDialog::tr("none") : set.join(QStringLiteral(", "));
                                 }},
                      value);
}

// A child row under parent. It is enabled and selectable but cannot be edited; the value column
// may be left empty, as for group rows such as "Stream header".
QTreeWidgetItem* Row(QTreeWidgetItem* parent, const QString& name, const QString& value = {}) {
    auto* item = new QTreeWidgetItem(parent, QStringList{name, value});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// A top-level row with a name only. Its children hold the values.
QTreeWidgetItem* Section(QTreeWidget* tree, const QString& name) {
    auto* item = new QTreeWidgetItem(tree, QStringList{name});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Every field becomes one row, in the order of fields.entries. The generic text from ValueText is
// replaced for the keys that have their own wording below.
void AddFields(QTreeWidgetItem* parent, const Fields& fields) {
    for (const auto& [name, value] : fields.entries) {
        QString text = ValueText(value);
        // formatTagHex is skipped, and the decimal formatTag is shown in hexadecimal further down,
        // so the tag appears in a single row.
        if (name == "formatTagHex") continue;  // the tag is shown once, as it is written: in hexadecimal
        if (name == "idx1" && std::holds_alternative<facts::Null>(value)) {
            text = HeaderDetailsDialog::tr("unknown (its place was not read)");  // not "none": there may be one
        }
        // Each override applies only when the value is an unsigned number; any other alternative
        // keeps ValueText's text.
        if (name == "formatTag" && std::holds_alternative<std::uint64_t>(value)) {
            text = Hex(std::get<std::uint64_t>(value), 4);
        }
        // The main header's flags arrive as facts::Flags, not as a number, so only the stream
        // header's flags reach this branch.
        if (name == "flags" && std::holds_alternative<std::uint64_t>(value)) {
            text = StreamFlagsText(std::get<std::uint64_t>(value));  // the stream header's; the main header's are named
        }
        if (name == "videoStandard" && std::holds_alternative<std::uint64_t>(value)) {
            text = VideoStandardText(std::get<std::uint64_t>(value));
        }
        if (name == "language" && std::holds_alternative<std::uint64_t>(value)) {
            text = LanguageText(std::get<std::uint64_t>(value));
        }
        Row(parent, Capitalised(Label(name)), text);
    }
}

// The window's own wording of a finding, from its values.
QString Describe(const facts::Finding& finding) {
    using facts::FindingCode;
    // n(at) is the finding's numeric value at that position, as text; the arguments below follow
    // each code's order of values.
    auto n = [&](std::size_t at) { return QString::number(finding.Number(at)); };
    switch (finding.code) {
        case FindingCode::OpenDmlFrames:
            return HeaderDetailsDialog::tr("The main header counts %1 frames (the first RIFF only); the OpenDML header counts %2.")
                .arg(n(0), n(1));
        case FindingCode::IndexMissing:
            return HeaderDetailsDialog::tr("The file says it has an index, but has neither idx1 nor a super index.");
        case FindingCode::RiffChain:
            return HeaderDetailsDialog::tr("The chain of %1 RIFF chunks ends at byte %2, the file at byte %3.").arg(n(0), n(1), n(2));
        case FindingCode::AspectMismatch:
            return HeaderDetailsDialog::tr("Stream %1: video properties %2x%3, bitmap header %4x%5.").arg(n(0), n(1), n(2), n(3), n(4));
        case FindingCode::Truncated:
            return HeaderDetailsDialog::tr("the file has %1 bytes, but its RIFF chunk says %2").arg(n(0), n(1));
        case FindingCode::NoFormatChunk:
            return HeaderDetailsDialog::tr("stream %1 has no format chunk: the report shows it as a 0x0 video stream").arg(n(0));
        case FindingCode::CodecMismatch:
            return HeaderDetailsDialog::tr("stream %1: the stream header names codec '%2' but the bitmap header '%3'")
                .arg(n(0), FromFile(finding.Text(1)), FromFile(finding.Text(2)));
        case FindingCode::HandlerDiffers:
            return HeaderDetailsDialog::tr("stream %1: the stream header's handler '%2' is %3, but the bitmap header's "
                                           "compression '%4', which players decode, is %5")
                .arg(n(0), FromFile(finding.Text(1)), FromFile(finding.Text(2)), FromFile(finding.Text(3)),
                     FromFile(finding.Text(4)));
        case FindingCode::FrameSizeMismatch:
            return HeaderDetailsDialog::tr("stream %1 is %2x%3, but the report shows the main header's %4x%5")
                .arg(n(0), n(1), n(2), n(3), n(4));
        case FindingCode::TimeOff:
            return HeaderDetailsDialog::tr("stream %1 runs %2 s, but the main header's frame count and frame time make %3 s")
                .arg(n(0), QString::number(finding.Real(1), 'f', 3), QString::number(finding.Real(2), 'f', 3));
        case FindingCode::PcmBlockAlign:
            return HeaderDetailsDialog::tr("stream %1: PCM block align is %2, but %3 channels of %4 bits make %5")
                .arg(n(0), n(1), n(2), n(3), n(4));
        case FindingCode::PcmByteRate:
            return HeaderDetailsDialog::tr("stream %1: PCM average bytes per second is %2, but %3 samples per second make %4")
                .arg(n(0), n(1), n(2), n(3));
        // Codes without their own wording here use the shared sentence from facts, which is not
        // translated.
        default:
            return QString::fromStdString(facts::FindingSentence(finding));
    }
}

// The report's compression and company, and which table named them.
QString CodecText(const StreamInfo& stream, const StreamFacts& headers) {
    // The codec name and company are taken as UTF-8. The company is appended only when it is not
    // empty.
    QString text = QString::fromUtf8(facts::FieldText(stream.codecName));
    const std::string company = facts::FieldText(stream.codecCompany);
    if (!company.empty()) text += QStringLiteral(", ") + QString::fromUtf8(company);
    // Catalogue::None, and any value not listed in the switch, both fall through to "(in no
    // catalogue)".
    switch (headers.catalogue) {
        case Catalogue::Original: return text + HeaderDetailsDialog::tr(" (original catalogue)");
        case Catalogue::Extended: return text + HeaderDetailsDialog::tr(" (extended catalogue)");
        case Catalogue::None: break;
    }
    return text + HeaderDetailsDialog::tr(" (in no catalogue)");
}

}  // namespace

// When decoders is null, the process's shared lookup is used instead. It is passed on only to
// PlaybackSection.
HeaderDetailsDialog::HeaderDetailsDialog(const facts::FileFacts& facts, QWidget* parent,
                                         const decoders::DecoderLookup* decoders)
    : QDialog(parent) {
    setWindowTitle(tr(kHeaderDetailsTitle));
    // It holds its own window only: the program's other windows go on.
    setWindowModality(Qt::WindowModal);
    tree_ = new QTreeWidget(this);
    tree_->setAccessibleName(tr("Header details"));
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({tr("Name"), tr("Value")});
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Fill builds every row before expandAll, so the whole tree is expanded first and the raw
    // header records are then collapsed one by one.
    Fill(facts);
    tree_->expandAll();
    // The raw header records are there to look up; what the report does not say comes first.
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        const QString name = (*it)->text(0);
        // Items are matched on their translated label text, so these strings must be the same as
        // the ones Fill uses for its sections and group rows.
        if (name == tr("Main header") || name == tr("Stream header") || name == tr("Bitmap header") ||
            name == tr("Wave format")) {
            (*it)->setExpanded(false);
        }
    }
    // The first row is made current, so that copying works right away and keyboard focus starts at
    // the top.
    if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));

    auto* copy = new QAction(tr("&Copy"), tree_);
    copy->setShortcut(QKeySequence::Copy);
    // With WidgetShortcut, the Copy key works only while the tree has focus, and it does not take
    // the key from other widgets in the dialog.
    copy->setShortcutContext(Qt::WidgetShortcut);
    tree_->addAction(copy);
    connect(copy, &QAction::triggered, this, &HeaderDetailsDialog::CopyCurrentLine);
    // A right-click first makes the row under the cursor current, so Copy in the menu copies the
    // row that was clicked. Clicking on empty space keeps the previous current row.
    connect(tree_, &QWidget::customContextMenuRequested, this, [this, copy](const QPoint& position) {
        if (QTreeWidgetItem* item = tree_->itemAt(position)) tree_->setCurrentItem(item);
        QMenu menu(tree_);
        menu.addAction(copy);
        menu.exec(tree_->viewport()->mapToGlobal(position));
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setAccessibleName(tr("Dialog buttons"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button's text comes from PlaybackSection's translation context, the same as the section
    // that acts on it.
    installButton_ = buttons->addButton(PlaybackSection::tr(kInstallDecoderButton), QDialogButtonBox::ActionRole);
    installStatus_ = new QLabel(this);
    installStatus_->setWordWrap(true);
    installStatus_->setAccessibleName(tr("Decoder installation"));
    // The facts, then what acts on them, then leaving.
    setTabOrder(tree_, installButton_);
    setTabOrder(installButton_, buttons->button(QDialogButtonBox::Close));
    // Fill has already filled streamSections_ at this point: one entry per stream, with null for
    // every stream that has no section of its own.
    playback_ = new PlaybackSection(facts, streamSections_, installButton_, installStatus_,
                                    decoders != nullptr ? *decoders : SharedDecoderLookup(), this);
    // The names column fits the playback rows too, which come with the answer.
    tree_->resizeColumnToContents(0);
    // Playback rows arrive later, with PlaybackSection's Answered signal, so the name column is
    // fitted again each time.
    connect(playback_, &PlaybackSection::Answered, tree_, [this] { tree_->resizeColumnToContents(0); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addWidget(installStatus_);
    layout->addWidget(buttons);
    resize(640, 520);
}

// Adds the sections in a fixed order: File, Main header, the video and audio streams, OpenDML when
// present, Index, INFO when present, and Findings.
void HeaderDetailsDialog::Fill(const facts::FileFacts& facts) {
    QTreeWidgetItem* file = Section(tree_, tr("File"));
    Row(file, tr("Size"), QString::number(facts.fileLength) + tr(" bytes"));
    // The longest stream row appears only when facts gives an exact length; the bit rate row is
    // always shown, as "unknown" when there is no value.
    if (const auto longest = facts::LongestExactSeconds(facts)) Row(file, tr("Longest stream"), Seconds(*longest));
    const auto bitRate = facts::FileBitRate(facts);
    Row(file, tr("Bit rate"), bitRate ? QString::number(*bitRate) + tr(" bit/s") : tr("unknown"));
    // The sentence is translated in the core text context, not in the dialog's own context.
    if (const auto incomplete = facts::IncompleteFactsOf(facts.depth)) {
        Row(file, tr("Facts incomplete"),
            QCoreApplication::translate(kCoreTextContext, std::string(incomplete->sentence).c_str()));
    }

    AddFields(Section(tree_, tr("Main header")), facts::MainHeaderFields(facts.mainHeader));
    // Resets streamSections_ so it has one entry per stream. Streams that are neither video nor
    // audio keep null.
    streamSections_.assign(facts.streams.size(), nullptr);

    for (std::size_t j = 0; j < facts.streams.size(); ++j) {
        const StreamInfo& stream = facts.streams[j].record;
        // Skipped streams still count, so the number shown in the label keeps the file's stream
        // order: the third stream is always "Stream 3".
        if (stream.kind != StreamKind::Video && stream.kind != StreamKind::Audio) continue;
        const bool video = stream.kind == StreamKind::Video;
        QTreeWidgetItem* section = Section(tree_, tr("Stream %1 (%2)").arg(j + 1).arg(video ? tr("video") : tr("audio")));
        streamSections_[j] = section;
        const auto& depth = facts.streams[j].depth;
        const StreamFacts& headers = facts.streams[j].headers;
        // What the stream holds comes first: the compression's product name may not say it.
        const auto format = inspection::FormatOf(headers);
        // A stream without a format chunk is shown as having none. Otherwise the format's name and
        // id are shown when inspection recognises it, else "unknown".
        Row(section, tr("Format"),
            headers.format == StreamFacts::Format::None ? tr("no format chunk")
            : format ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(format->name.data(), static_cast<qsizetype>(format->name.size())),
                                                     QString::fromUtf8(format->id.data(), static_cast<qsizetype>(format->id.size())))
                     : tr("unknown"));
        if (depth && depth->name) Row(section, tr("Name"), FromFile(*depth->name));
        // With no format chunk, the stream has no header records to show, so it stops after its
        // format and name.
        if (headers.format == StreamFacts::Format::None) continue;
        const auto seconds = facts::ExactSeconds(headers.streamHeader);
        Row(section, tr("Exact running time"), seconds ? Seconds(*seconds) : tr("unknown"));
        Row(section, tr("Compression"), CodecText(stream, headers));
        AddFields(Row(section, tr("Stream header")), facts::StreamHeaderFields(headers.streamHeader));
        // A bitmap format shows the bitmap header. Every other format is treated as audio and
        // shows the wave format, its bit rate and whether the rate varies.
        if (headers.format == StreamFacts::Format::Bitmap) {
            AddFields(Row(section, tr("Bitmap header")), facts::BitmapHeaderFields(headers.bitmapHeader));
        } else {
            AddFields(Row(section, tr("Wave format")), facts::WaveFormatFields(headers.waveFormat));
            const auto audioRate = facts::AudioBitRate(headers);
            Row(section, tr("Bit rate"),
                audioRate ? QString::number(*audioRate) + tr(" bit/s") : tr("unknown"));
            Row(section, tr("Variable bit rate"), facts::IsVariableBitRate(headers) ? tr("yes") : tr("no"));
        }
        // The super index count and the video properties come from a deeper read and appear only
        // when that read found them.
        if (depth && depth->superIndexEntries) {
            Row(section, tr("Super index entries"), QString::number(*depth->superIndexEntries));
        }
        if (depth && depth->videoProperties) {
            AddFields(Row(section, tr("Video properties")), facts::VideoPropertiesFields(*depth->videoProperties));
        }
    }

    // The OpenDML section appears only when the file's deeper read found a total frame count.
    if (facts.depth.dmlhTotalFrames) AddFields(Section(tree_, tr("OpenDML")), facts::OpenDmlFields(facts));
    AddFields(Section(tree_, tr("Index")), facts::IndexFields(facts));
    if (!facts.depth.info.empty()) {
        QTreeWidgetItem* info = Section(tree_, tr("INFO"));
        // Each INFO tag becomes a row; values are trimmed of surrounding white space.
        for (const facts::InfoTag& tag : facts.depth.info) Row(info, InfoLabel(tag.id), FromFile(tag.text).trimmed());
    }
    QTreeWidgetItem* findings = Section(tree_, tr("Findings"));
    // The Findings section is always present, and shows a single "None" row when facts reports
    // nothing.
    const std::vector<facts::Finding> found = facts::FindingsOf(facts);
    if (found.empty()) Row(findings, tr("None"));
    for (const facts::Finding& finding : found) {
        // The row's name is the finding's code name, in Latin-1, and its value is Describe's
        // wording.
        Row(findings, QString::fromLatin1(facts::CodeName(finding.code).data(),
                                          static_cast<qsizetype>(facts::CodeName(finding.code).size())),
            Describe(finding));
    }
}

// Gives the name alone when the value is empty, as for section and group rows; otherwise it gives
// the name and value separated by a tab. With no current item, it gives an empty string.
QString HeaderDetailsDialog::CurrentLine() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    if (item == nullptr) return {};
    return item->text(1).isEmpty() ? item->text(0) : item->text(0) + QLatin1Char('\t') + item->text(1);
}

// An empty line leaves the clipboard unchanged.
void HeaderDetailsDialog::CopyCurrentLine() const {
    const QString line = CurrentLine();
    if (!line.isEmpty()) QGuiApplication::clipboard()->setText(line);
}

}  // namespace kelvara::app
