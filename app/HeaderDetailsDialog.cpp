#include "app/HeaderDetailsDialog.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <string>
#include <variant>

#include "facts/FactFields.h"
#include "facts/Findings.h"

namespace kelvara::app {

namespace {

using facts::FieldValue;
using facts::Fields;

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Texts from the file are bytes of the system's code page; Latin-1 shows every byte as itself.
QString FromFile(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QString Seconds(double seconds) { return QString::number(seconds, 'f', 3) + QStringLiteral(" s"); }

QString ValueText(const FieldValue& value) {
    return std::visit(Overloaded{[](const facts::Null&) { return QStringLiteral("none"); },
                                 [](bool on) { return on ? QStringLiteral("yes") : QStringLiteral("no"); },
                                 [](std::int64_t number) { return QString::number(number); },
                                 [](std::uint64_t number) { return QString::number(number); },
                                 [](double number) { return QString::number(number, 'g', 17); },
                                 [](const std::string& text) { return FromFile(text); },
                                 [](const facts::Flags& flags) {
                                     QStringList set;
                                     for (const auto& [name, on] : flags) {
                                         if (on) set << QString::fromStdString(name);
                                     }
                                     return set.isEmpty() ? QStringLiteral("none") : set.join(QStringLiteral(", "));
                                 }},
                      value);
}

QTreeWidgetItem* Row(QTreeWidgetItem* parent, const QString& name, const QString& value = {}) {
    auto* item = new QTreeWidgetItem(parent, QStringList{name, value});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTreeWidgetItem* Section(QTreeWidget* tree, const QString& name) {
    auto* item = new QTreeWidgetItem(tree, QStringList{name});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

void AddFields(QTreeWidgetItem* parent, const Fields& fields) {
    for (const auto& [name, value] : fields.entries) Row(parent, QString::fromStdString(name), ValueText(value));
}

// The window's own wording of a finding, from its values.
QString Describe(const facts::Finding& finding) {
    using facts::FindingCode;
    auto n = [&](std::size_t at) { return QString::number(finding.Number(at)); };
    switch (finding.code) {
        case FindingCode::OpenDmlFrames:
            return QStringLiteral("The main header counts %1 frames (the first RIFF only); the OpenDML header counts %2.")
                .arg(n(0), n(1));
        case FindingCode::IndexMissing:
            return QStringLiteral("The file says it has an index, but has neither idx1 nor a super index.");
        case FindingCode::RiffChain:
            return QStringLiteral("The chain of %1 RIFF chunks ends at byte %2, the file at byte %3.").arg(n(0), n(1), n(2));
        case FindingCode::AspectMismatch:
            return QStringLiteral("Stream %1: video properties %2x%3, bitmap header %4x%5.").arg(n(0), n(1), n(2), n(3), n(4));
        default:
            return QString::fromStdString(facts::FindingSentence(finding));
    }
}

}  // namespace

HeaderDetailsDialog::HeaderDetailsDialog(const facts::FileFacts& facts, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kHeaderDetailsTitle));
    setModal(true);
    tree_ = new QTreeWidget(this);
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    Fill(facts);
    tree_->expandAll();
    // The raw header records are there to look up; what the report does not say comes first.
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        const QString name = (*it)->text(0);
        if (name == QLatin1String("Main header") || name.endsWith(QLatin1String(" header")) ||
            name == QLatin1String("wave format")) {
            (*it)->setExpanded(false);
        }
    }
    tree_->resizeColumnToContents(0);
    if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));

    auto* copy = new QAction(QStringLiteral("&Copy"), tree_);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    tree_->addAction(copy);
    connect(copy, &QAction::triggered, this, &HeaderDetailsDialog::CopyCurrentLine);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this, copy](const QPoint& position) {
        if (QTreeWidgetItem* item = tree_->itemAt(position)) tree_->setCurrentItem(item);
        QMenu menu(tree_);
        menu.addAction(copy);
        menu.exec(tree_->viewport()->mapToGlobal(position));
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addWidget(buttons);
    resize(640, 520);
}

void HeaderDetailsDialog::Fill(const facts::FileFacts& facts) {
    QTreeWidgetItem* file = Section(tree_, QStringLiteral("File"));
    Row(file, QStringLiteral("size"), QString::number(facts.fileLength) + QStringLiteral(" bytes"));
    if (const auto longest = facts::LongestExactSeconds(facts)) Row(file, QStringLiteral("longest stream"), Seconds(*longest));
    const auto bitRate = facts::FileBitRate(facts);
    Row(file, QStringLiteral("bit rate"), bitRate ? QString::number(*bitRate) + QStringLiteral(" bit/s") : QStringLiteral("unknown"));
    if (const auto incomplete = facts::IncompleteFactsOf(facts.depth)) {
        Row(file, QStringLiteral("facts incomplete"),
            QString::fromUtf8(incomplete->sentence.data(), static_cast<qsizetype>(incomplete->sentence.size())));
    }

    AddFields(Section(tree_, QStringLiteral("Main header")), facts::MainHeaderFields(facts.mainHeader));

    for (std::size_t j = 0; j < facts.streams.size(); ++j) {
        const StreamInfo& stream = facts.streams[j];
        if (stream.kind != StreamKind::Video && stream.kind != StreamKind::Audio) continue;
        const bool video = stream.kind == StreamKind::Video;
        QTreeWidgetItem* section = Section(tree_, QStringLiteral("Stream %1 (%2)").arg(j + 1).arg(video ? "video" : "audio"));
        const facts::StreamDepth* depth = facts.DepthOf(j);
        if (depth != nullptr && depth->name) Row(section, QStringLiteral("name"), FromFile(*depth->name));
        const StreamFacts& headers = facts.streamFacts[j];
        if (headers.format == StreamFacts::Format::None) {
            Row(section, QStringLiteral("format"), QStringLiteral("no format chunk"));
            continue;
        }
        const auto seconds = facts::ExactSeconds(headers.streamHeader);
        Row(section, QStringLiteral("exact running time"), seconds ? Seconds(*seconds) : QStringLiteral("unknown"));
        AddFields(Row(section, QStringLiteral("stream header")), facts::StreamHeaderFields(headers.streamHeader));
        if (headers.format == StreamFacts::Format::Bitmap) {
            AddFields(Row(section, QStringLiteral("bitmap header")), facts::BitmapHeaderFields(headers.bitmapHeader));
        } else {
            AddFields(Row(section, QStringLiteral("wave format")), facts::WaveFormatFields(headers.waveFormat));
            const auto audioRate = facts::AudioBitRate(headers);
            Row(section, QStringLiteral("bit rate"),
                audioRate ? QString::number(*audioRate) + QStringLiteral(" bit/s") : QStringLiteral("unknown"));
            Row(section, QStringLiteral("variable bit rate"), facts::IsVariableBitRate(headers) ? "yes" : "no");
        }
        if (depth != nullptr && depth->superIndexEntries) {
            Row(section, QStringLiteral("super index entries"), QString::number(*depth->superIndexEntries));
        }
        if (depth != nullptr && depth->videoProperties) {
            AddFields(Row(section, QStringLiteral("video properties")), facts::VideoPropertiesFields(*depth->videoProperties));
        }
    }

    if (facts.depth.dmlhTotalFrames) AddFields(Section(tree_, QStringLiteral("OpenDML")), facts::OpenDmlFields(facts));
    AddFields(Section(tree_, QStringLiteral("Index")), facts::IndexFields(facts));
    if (!facts.depth.info.empty()) {
        QTreeWidgetItem* info = Section(tree_, QStringLiteral("INFO"));
        for (const facts::InfoTag& tag : facts.depth.info) Row(info, FromFile(tag.id), FromFile(tag.text).trimmed());
    }
    QTreeWidgetItem* findings = Section(tree_, QStringLiteral("Findings"));
    const std::vector<facts::Finding> found = facts::FindingsOf(facts);
    if (found.empty()) Row(findings, QStringLiteral("none"));
    for (const facts::Finding& finding : found) {
        Row(findings, QString::fromLatin1(facts::CodeName(finding.code).data(),
                                          static_cast<qsizetype>(facts::CodeName(finding.code).size())),
            Describe(finding));
    }
}

QString HeaderDetailsDialog::CurrentLine() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    if (item == nullptr) return {};
    return item->text(1).isEmpty() ? item->text(0) : item->text(0) + QLatin1Char('\t') + item->text(1);
}

void HeaderDetailsDialog::CopyCurrentLine() const {
    const QString line = CurrentLine();
    if (!line.isEmpty()) QGuiApplication::clipboard()->setText(line);
}

}  // namespace kelvara::app
