#pragma once

// A local S3 store for tests: s3rver (installed by scripts/s3rver.sh into the build folder)
// behind tests/s3/S3TestServer.py, which checks every request's signature with botocore, may
// wait before each answer, and logs the requests. Both on 127.0.0.1; stopped with the object.
// The including target defines KELVARA_S3RVER and KELVARA_S3_TEST_SERVER.

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/WebServers.h"

namespace kelvara::testing {

// The store: s3rver with the bucket "media" holding `upload`'s files, behind the checking front.
class S3Store {
public:
    // s3rver's own account, so that it serves what the front lets through.
    static constexpr const char* kKeyId = "S3RVER";
    static constexpr const char* kSecret = "S3RVER";

    S3Store(const std::filesystem::path& upload, int delayMs = 0) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        const std::string delay = std::to_string(delayMs);
        const std::vector<std::string> args{"/usr/bin/python3", KELVARA_S3_TEST_SERVER, KELVARA_S3RVER,
                                            data_.path().string(), "media", upload.string(),
                                            "--key", std::string(kKeyId) + ":" + kSecret, "--deny", "DENIEDKEY:denied-secret",
                                            "--delay-ms", delay};
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            ExecChild(args);
        }
        ::close(input[0]);
        ::close(output[1]);
        stdin_ = input[1];
        std::FILE* out = ::fdopen(output[0], "r");
        char line[256] = {};
        const bool ready = out != nullptr && std::fgets(line, sizeof line, out) != nullptr &&
                           std::sscanf(line, "ready %d %d", &frontPort_, &backendPort_) == 2;
        if (out != nullptr) std::fclose(out);
        if (!ready) {
            Stop();
            throw std::runtime_error("the S3 test store did not start (is s3rver installed? bash scripts/s3rver.sh BUILD_DIR): " +
                                     ReadText(data_.path() / "s3rver.log"));
        }
    }
    ~S3Store() { Stop(); }
    S3Store(const S3Store&) = delete;
    S3Store& operator=(const S3Store&) = delete;

    // The endpoint through the signature check, and s3rver's own.
    std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(frontPort_); }
    std::string Backend() const { return "http://127.0.0.1:" + std::to_string(backendPort_); }

    // The front's requests since the last call: "GET PATH STATUS RANGE signed|unsigned".
    std::vector<std::string> TakeLog() {
        std::vector<std::string> lines;
        std::istringstream text(ReadText(data_.path() / "requests.log"));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, lines.size())), lines.end());
        seen_ = lines.size();
        return fresh;
    }

private:
    void Stop() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    ScratchDir data_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int frontPort_ = 0;
    int backendPort_ = 0;
    std::size_t seen_ = 0;
};

}  // namespace kelvara::testing
