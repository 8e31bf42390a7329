/*
 * Runs a program in a forked child whose standard output and error go to files in a scratch
 * directory, waits for it, then reads both files back into a ToolRun. The second helper keeps only
 * what follows "calling init: " on each line of a loader log.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/WebServers.h"

namespace kelvara::testing {

struct ToolRun {
    // Stays -1 unless the child exits normally, as when a signal kills it.
    int status = -1;
    std::string out;
    std::string err;
};

// `program` with `args` and the `environment` settings added, its output gathered through files.
inline ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& environment = {}) {
    ScratchDir scratch;
    const std::string outPath = (scratch.path() / "out").string();
    const std::string errPath = (scratch.path() / "err").string();
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // Changes only the child's environment; the strings stay alive because the child never
        // leaves this frame before execv.
        for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
        // execv needs non-const char*, so the const args are copied first.
        std::vector<std::string> copy = args;
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& arg : copy) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ToolRun run;
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
}

// The libraries that the dynamic loader's log (LD_DEBUG=libs) says it initialised, one a line.
inline std::string InitialisedLibraries(const std::string& log) {
    std::string found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("calling init: ");
        // 14 is the length of "calling init: ", so only the library name and the rest of the line
        // remain.
        if (at != std::string::npos) found += line.substr(at + 14) + '\n';
    }
    return found;
}

}  // namespace kelvara::testing
