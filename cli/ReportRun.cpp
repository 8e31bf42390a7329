#include "cli/ReportRun.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inspection/Batch.h"
#include "inspection/CsvReport.h"
#include "cli/FileList.h"
#include "inspection/FileWalk.h"
#include "inspection/DetailsReport.h"
#include "inspection/JsonReport.h"
#include "cli/OutputWriter.h"
#include "cli/TextOutput.h"
#include "platform/FileException.h"
#include "policy/JUnit.h"
#include "policy/Policy.h"
#include "platform/WebAddress.h"
#include "report/OpenAviFile.h"

namespace kelvara::cli {

using inspection::BatchSteps;
using inspection::CsvHeader;
using inspection::CsvRows;
using inspection::DetailsText;
using inspection::FileErrorOutcome;
using inspection::JsonReport;
using inspection::Outcome;
using inspection::RunInOrder;
using inspection::ShownPath;
using inspection::Task;
using inspection::TaskQueue;
using inspection::TaskResult;
using inspection::UnreadableFolderOutcome;
using inspection::WalkFiles;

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

// --junit: the test cases go to an unnamed file as they come, and the report is written whole
// at the end, when the counts for its opening tags are known.
class JUnitFile {
public:
    // Creates the report's file at once, so that a place it cannot go is told before the run.
    bool Open(const char* path) {
        file_.reset(std::fopen(path, "w"));
        if (!file_) return false;
        cases_.reset(std::tmpfile());
        return cases_ != nullptr;
    }
    bool Add(const std::string& testCase, bool failed, bool error) {
        ++counts_.tests;
        counts_.failures += failed ? 1 : 0;
        counts_.errors += error ? 1 : 0;
        return std::fwrite(testCase.data(), 1, testCase.size(), cases_.get()) == testCase.size();
    }
    // The report, or the system's error number.
    int Write(const std::string& policyName) {
        if (std::fflush(cases_.get()) != 0 || std::fseek(cases_.get(), 0, SEEK_SET) != 0) return errno;
        FILE* const file = file_.get();
        const std::string head = policy::JUnitHead(policyName, counts_);
        std::fwrite(head.data(), 1, head.size(), file);
        char buffer[64 * 1024];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, cases_.get())) > 0;) {
            std::fwrite(buffer, 1, got, file);
        }
        const std::string tail = policy::JUnitTail();
        std::fwrite(tail.data(), 1, tail.size(), file);
        if (std::ferror(cases_.get()) != 0 || std::ferror(file) != 0) return errno != 0 ? errno : EIO;
        return std::fflush(file) != 0 ? errno : 0;
    }

private:
    struct Closer {
        void operator()(FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<FILE, Closer> file_;
    std::unique_ptr<FILE, Closer> cases_;
    policy::JUnitCounts counts_;
};

std::string ProgramMessage(const std::string& text) {
    return std::string(kProgramName) + ": " + text + "\n";
}

}  // namespace

int ReportFiles(const CommandLine& line, const InspectFunction& inspect, int out, int err) {
    const bool asJson = line.json || line.jsonLines;
    const bool asCsv = line.csv && !asJson;
    // With -r or a list the number of files is not known before the end: every report gets its
    // header, and JSON is an array.
    const bool several = line.files.size() > 1 || line.recursive || !line.fileLists.empty();
    // With a policy the text output is the verdicts alone.
    std::optional<policy::Policy> rules;
    if (line.policy != nullptr) {
        try {
            rules = policy::LoadPolicy(line.policy);
        } catch (const policy::PolicyError& error) {
            WriteAll(err, ProgramMessage(error.what()));
            return kExitUsage;
        }
    }
    JUnitFile junit;
    if (line.junit != nullptr && !junit.Open(line.junit)) {
        WriteAll(err, ProgramMessage(std::string(line.junit) + ": " + platform::SystemErrorText(errno)));
        return kExitWriteError;
    }
    const bool verdictText = rules && !asJson && !asCsv;
    const bool color = !asJson && !asCsv && !verdictText && UseColor(line.color);
    JsonReport json(line.jsonLines ? JsonReport::Form::Lines
                    : several      ? JsonReport::Form::Array
                                   : JsonReport::Form::Object);
    if (line.jsonLines) json.SetFields(line.fields);
    std::vector<std::size_t> columns = inspection::DefaultCsvColumns(line.decoders, rules.has_value());
    if (asCsv && !line.fields.empty()) {
        columns.clear();
        for (const std::string& field : line.fields) {
            if (const auto column = inspection::CsvColumnIndex(field)) columns.push_back(*column);
        }
    }
    OutputWriter writer(line.progress, out, err);
    int worst = inspection::Describe(Outcome::Ok).exitStatus;
    bool policyFailed = false;
    int junitError = 0;
    bool first = true;
    std::size_t files = 0;  // files and folders reported

    BatchSteps steps;
    steps.produce = [&line](TaskQueue& queue) { ProduceTasks(line, queue); };
    // What one outcome gives, into the result's kept buffers.
    const auto fill = [&](const Task& task, const FileOutcome& outcome, TaskResult& result) {
        result.status = outcome.Status();
        if (!outcome.Ok()) result.err += ErrorLine(task.path.c_str(), outcome);
        if (rules) {
            // The object is made once: the rules read it, and the JSON and CSV show it.
            inspection::Json entry = inspection::FileEntry(task.path.c_str(), outcome);
            const std::string shown = ShownPath(task.path);
            if (outcome.Ok()) {
                const policy::Verdict verdict = policy::Check(*rules, entry);
                result.policyFailed = !verdict.passed;
                entry["policy"] = policy::VerdictJson(verdict);
                if (verdictText) result.out += policy::VerdictLine(verdict, shown);
                if (line.junit != nullptr) result.junit = policy::JUnitCase(shown, verdict);
            } else {
                // Not inspected, so not checked: the error says why.
                if (verdictText) result.out += "ERROR " + shown + ": " + outcome.message + "\n";
                if (line.junit != nullptr) {
                    result.junit = policy::JUnitErrorCase(shown, outcome.message, std::string(OutcomeCode(outcome.outcome)));
                }
            }
            if (asJson) result.out += json.Layout(entry);
            if (asCsv) result.out += CsvRows(entry, outcome, columns);
            return;
        }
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
                 task.kind == Task::Kind::File ? inspect(task.path.c_str(), asJson || asCsv || line.details || rules)
                                               : UnreadableFolderOutcome(task.systemError, task.message),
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
            } else if (several && !first && !asCsv && !verdictText) {
                writer.Out("\n");
            }
            first = false;
            ++files;
            if (!writer.Out(result.out)) return false;
            writer.Count(result.status == inspection::Describe(Outcome::Ok).exitStatus);
        }
        if (!result.err.empty()) writer.Err(result.err);
        worst = std::max(worst, result.status);
        policyFailed = policyFailed || result.policyFailed;
        if (line.junit != nullptr && !result.junit.empty() &&
            !junit.Add(result.junit, result.policyFailed, result.status != inspection::Describe(Outcome::Ok).exitStatus)) {
            junitError = errno != 0 ? errno : EIO;
        }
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
    if (writer.Failed()) return WriteFailed(err, writer.FailedError());
    if (line.junit != nullptr && (junitError != 0 || (junitError = junit.Write(rules->name)) != 0)) {
        WriteAll(err, ProgramMessage(std::string(line.junit) + ": " + platform::SystemErrorText(junitError)));
        return kExitWriteError;
    }
    // A file that could not be read or was no AVI file says more than a broken rule.
    if (worst == inspection::Describe(Outcome::Ok).exitStatus && policyFailed) return kExitPolicyFailed;
    return worst;
}

}  // namespace kelvara::cli
