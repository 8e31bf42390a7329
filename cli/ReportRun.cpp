#include "cli/ReportRun.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Batch.h"
#include "inspection/CsvReport.h"
#include "cli/FileList.h"
#include "cli/FileWalk.h"
#include "inspection/DetailsReport.h"
#include "inspection/JsonReport.h"
#include "cli/OutputWriter.h"
#include "cli/TextOutput.h"
#include "platform/FileException.h"
#include "platform/WebAddress.h"
#include "report/OpenAviFile.h"

namespace kelvara::cli {

using inspection::CsvHeader;
using inspection::CsvRows;
using inspection::DetailsText;
using inspection::FileErrorOutcome;
using inspection::JsonReport;
using inspection::Outcome;
using inspection::ShownPath;

std::string ErrorLine(const char* path, const FileOutcome& outcome) {
    std::string line(kProgramName);
    line += ": ";
    if (!outcome.reasonNamesPath) {
        line += ShownPath(path);
        line += ": ";
    }
    if (outcome.reasonAlone) {
        line += outcome.reason;
    } else {
        if (!outcome.reason.empty() && outcome.reasonOnErrorLine) {
            line += outcome.reason;
            line += ": ";
        }
        line += outcome.message;
    }
    line += '\n';
    return line;
}

int WriteFailed(int err, int error) {
    std::string line(kProgramName);
    line += ": write error: ";
    line += platform::SystemErrorText(error);
    line += '\n';
    WriteAll(err, line);
    return kExitWriteError;
}

namespace {

// A folder that -r could not read: reported like a file that cannot be opened, with the
// reason alone on standard error.
FileOutcome UnreadableFolder(int systemError, const std::string& reason) {
    FileOutcome outcome;
    outcome.outcome = Outcome::CantOpen;
    outcome.message = kCantOpenMessage;
    outcome.reason = reason.empty() ? "cannot read the folder: " + platform::SystemErrorText(systemError) : reason;
    outcome.reasonAlone = true;
    return outcome;
}

// Every FILE, then every list's paths, each through the same walk; a list that cannot be read
// is a message in its place in the order, and the next list still follows.
void ProduceTasks(const CommandLine& line, TaskQueue& queue) {
    const auto visit = [&](const std::string& path) {
        Task task;
        task.path = path;
        return queue.Push(std::move(task));
    };
    const auto unreadable = [&](const std::string& path, int error, const std::string& reason) {
        Task task;
        task.kind = Task::Kind::UnreadableFolder;
        task.path = path;
        task.systemError = error;
        task.message = reason;
        return queue.Push(std::move(task));
    };
    if (!WalkFiles(line.files, line.recursive, visit, unreadable)) return;
    for (const char* name : line.fileLists) {
        FileList list(name, line.nullSeparated);
        list.SetIdle([&queue] { return queue.Idle(); });
        std::string path;
        std::vector<const char*> one(1);
        for (FileList::Result result; (result = list.Next(path)) != FileList::Result::End;) {
            if (result == FileList::Result::Failed || result == FileList::Result::Empty) {
                Task task;
                task.kind = Task::Kind::Message;
                task.message = list.Problem();
                task.status = inspection::Describe(Outcome::CantOpen).exitStatus;
                if (!queue.Push(std::move(task))) return;
                if (result == FileList::Result::Failed) break;
                continue;
            }
            one[0] = path.c_str();
            if (!WalkFiles(one, line.recursive, visit, unreadable)) return;
        }
    }
}

// For a run that found no file to inspect: where it looked.
std::string NothingFound(const CommandLine& line) {
    std::string text(kProgramName);
    text += ": no AVI file found";
    for (std::size_t i = 0; i < line.files.size(); ++i) {
        text += i == 0 ? " under " : ", ";
        text += ShownPath(line.files[i]);
    }
    for (std::size_t i = 0; i < line.fileLists.size(); ++i) {
        text += i > 0 ? ", " : line.files.empty() ? " in the list " : " or in the list ";
        text += std::string_view(line.fileLists[i]) == "-" ? "read from standard input" : line.fileLists[i];
    }
    text += '\n';
    return text;
}

}  // namespace

int ReportFiles(const CommandLine& line, const InspectFunction& inspect, int out, int err) {
    const bool asJson = line.json || line.jsonLines;
    const bool asCsv = line.csv && !asJson;
    // With -r or a list the number of files is not known before the end: every report gets its
    // header, and JSON is an array.
    const bool several = line.files.size() > 1 || line.recursive || !line.fileLists.empty();
    const bool color = !asJson && !asCsv && UseColor(line.color);
    JsonReport json(line.jsonLines ? JsonReport::Form::Lines
                    : several      ? JsonReport::Form::Array
                                   : JsonReport::Form::Object);
    if (line.jsonLines) json.SetFields(line.fields);
    std::vector<std::size_t> columns = inspection::DefaultCsvColumns(line.decoders);
    if (asCsv && !line.fields.empty()) {
        columns.clear();
        for (const std::string& field : line.fields) {
            if (const auto column = inspection::CsvColumnIndex(field)) columns.push_back(*column);
        }
    }
    OutputWriter writer(line.progress, out, err);
    int worst = inspection::Describe(Outcome::Ok).exitStatus;
    bool first = true;
    std::size_t files = 0;  // files and folders reported

    BatchSteps steps;
    steps.produce = [&line](TaskQueue& queue) { ProduceTasks(line, queue); };
    // What one outcome gives, into the result's kept buffers.
    const auto fill = [&](const Task& task, const FileOutcome& outcome, TaskResult& result) {
        result.status = outcome.Status();
        if (!outcome.Ok()) result.err += ErrorLine(task.path.c_str(), outcome);
        if (asJson) {
            result.out += json.Entry(task.path.c_str(), outcome);
            return;
        }
        if (asCsv) {
            result.out += CsvRows(task.path.c_str(), outcome, columns);
            return;
        }
        if (several) {
            // As head(1) does it; the blank line before all but the first is added in order.
            result.out += "==> ";
            result.out += ShownPath(task.path);
            result.out += " <==\n";
        }
        if (outcome.Ok()) {
            if (color) {
                AppendStyled(result.out, outcome.report);
            } else {
                result.out += outcome.report.PlainText();
            }
            // A report ends in a tab, so its line is closed.
            if (line.details) {
                result.out += '\n';
                result.out += DetailsText(outcome);
            } else if (several) {
                result.out += '\n';
            }
        }
    };
    // Everything that depends only on the file is made here, on the workers.
    steps.work = [&](const Task& task, TaskResult& result) {
        if (task.kind == Task::Kind::Message) {
            result.err += task.message;
            result.status = task.status;
            result.isFile = false;
            return;
        }
        try {
            fill(task,
                 task.kind == Task::Kind::File ? inspect(task.path.c_str(), asJson || asCsv || line.details)
                                               : UnreadableFolder(task.systemError, task.message),
                 result);
        } catch (const std::exception& error) {
            // No memory for this file's report, most likely: it is this file's failure, told in
            // its place like any other, with what it held freed by now.
            result.Clear();
            fill(task,
                 FileErrorOutcome(dynamic_cast<const std::bad_alloc*>(&error) != nullptr ? "out of memory" : error.what(),
                                  false),
                 result);
        }
    };
    steps.mayWaitLong = [](const Task& task) { return platform::IsWebAddress(task.path.c_str()); };
    steps.take = [&](TaskResult& result) {
        if (result.isFile) {
            if (asJson) {
                writer.Out(json.Separator());
                json.Added();
            } else if (several && !first && !asCsv) {
                writer.Out("\n");
            }
            first = false;
            ++files;
            if (!writer.Out(result.out)) return false;
            writer.Count(result.status == inspection::Describe(Outcome::Ok).exitStatus);
        }
        if (!result.err.empty()) writer.Err(result.err);
        worst = std::max(worst, result.status);
        return writer.Tick();
    };
    steps.idle = [&writer] {
        writer.Flush();
        writer.Tick();
    };
    if (asCsv) writer.Out(CsvHeader(columns));
    RunInOrder(line.jobs, steps);

    if (!writer.Failed() && asJson) writer.Out(json.Finish());
    // An empty scan is no clean run: an unmounted share would look like one.
    if (!writer.Failed() && files == 0 && worst == inspection::Describe(Outcome::Ok).exitStatus) {
        writer.Err(NothingFound(line));
        worst = inspection::Describe(Outcome::CantOpen).exitStatus;
    }
    writer.Flush();
    writer.FinishProgress();
    return writer.Failed() ? WriteFailed(err, writer.FailedError()) : worst;
}

}  // namespace kelvara::cli
