#pragma once

// Web servers that tests start for themselves on 127.0.0.1, on free ports, each with its own
// configuration in a scratch folder, and stop again when they go out of scope. Nothing here
// reaches beyond this machine.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvara::testing {

// The proxy variables would send the tests' requests elsewhere; the tests that want a proxy
// set their own.
inline void ForgetProxies() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
        ::unsetenv(name);
    }
}

// A listening socket on 127.0.0.1 with the port the system chose.
inline int ListenOnFreePort(std::uint16_t& port, int backlog = 16) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket, backlog) != 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return socket;
}

inline bool Answers(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

// A scratch folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-web-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// In a forked child: becomes `args` (a path and its arguments), or ends with 127.
[[noreturn]] inline void ExecChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// A child process, ended with SIGTERM (and waited for) when this goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& args, const std::string& logPath) {
        pid_ = ::fork();
        if (pid_ == 0) {
            std::FILE* log = std::freopen(logPath.c_str(), "a", stderr);
            if (log != nullptr) ::dup2(STDERR_FILENO, STDOUT_FILENO);
            ExecChild(args);
        }
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
};

// Waits until `port` takes connections, or the child has died, or ten seconds have passed.
inline bool WaitUntilAnswering(ChildProcess& child, std::uint16_t port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!child.Running()) return false;
        if (Answers(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One request as the server logged it.
struct LoggedRequest {
    std::string uri;
    int status = 0;
    std::uint64_t bytes = 0;  // body bytes the server sent
    std::string range;        // the Range header, "-" when there was none
};

struct NginxOptions {
    bool ranges = true;  // false: Range is ignored and every answer is the whole file with 200
    bool tls = false;    // https with a self-signed certificate no client trusts
    // Extra server-level directives (locations for redirects, refusals).
    std::string extra;
};

// nginx serving `root`, logging every request as "URI STATUS BYTES RANGE".
class Nginx {
public:
    Nginx(const std::filesystem::path& root, NginxOptions options = {}) : root_(root) {
        const std::filesystem::path& dir = scratch_.path();
        std::filesystem::create_directories(dir / "logs");
        if (options.tls) {
            const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                        (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() +
                                        "' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
        }
        // A port taken between our probe and nginx's bind makes nginx exit: try again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int probe = ListenOnFreePort(port_);
            ::close(probe);
            WriteConfig(options);
            child_ = std::make_unique<ChildProcess>(
                std::vector<std::string>{"/usr/sbin/nginx", "-p", dir.string(), "-e", (dir / "logs/error.log").string(),
                                         "-c", (dir / "nginx.conf").string(), "-g", "daemon off;"},
                (dir / "logs/stderr.log").string());
            if (WaitUntilAnswering(*child_, port_)) return;
            child_.reset();
        }
        throw std::runtime_error("nginx did not start: " + ReadText(dir / "logs/error.log") +
                                 ReadText(dir / "logs/stderr.log"));
    }

    std::uint16_t port() const { return port_; }
    // The self-signed certificate of a server with `tls`: a client that trusts it verifies it.
    std::string Certificate() const { return (scratch_.path() / "cert.pem").string(); }
    std::string Url(const std::string& path, const std::string& userInfo = "") const {
        return std::string(tls_ ? "https" : "http") + "://" + userInfo + "127.0.0.1:" + std::to_string(port_) + path;
    }

    // Every request logged so far. nginx writes a line once the response is done, which is
    // after the client has gone; so wait briefly for `atLeast` lines.
    std::vector<LoggedRequest> Log(std::size_t atLeast = 0) const {
        std::vector<LoggedRequest> requests;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            requests.clear();
            std::istringstream lines(ReadText(scratch_.path() / "logs/access.log"));
            std::string line;
            while (std::getline(lines, line)) {
                std::istringstream fields(line);
                LoggedRequest request;
                fields >> request.uri >> request.status >> request.bytes;
                std::getline(fields >> std::ws, request.range);
                requests.push_back(request);
            }
            if (requests.size() >= atLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return requests;
    }

    void ClearLog() const {
        std::ofstream(scratch_.path() / "logs/access.log", std::ios::trunc);
    }

private:
    void WriteConfig(const NginxOptions& options) {
        tls_ = options.tls;
        const std::filesystem::path& dir = scratch_.path();
        std::ofstream conf(dir / "nginx.conf");
        // As root the workers would drop to nobody, who cannot read a scratch folder.
        if (::geteuid() == 0) conf << "user root;\n";
        conf << "worker_processes 1;\npid " << (dir / "nginx.pid").string() << ";\n"
             << "events { worker_connections 64; }\n"
             << "http {\n"
             << "  default_type application/octet-stream;\n"
             << "  log_format counted '$uri $status $body_bytes_sent $http_range';\n"
             << "  access_log " << (dir / "logs/access.log").string() << " counted;\n"
             << "  client_body_temp_path " << (dir / "body").string() << ";\n"
             << "  proxy_temp_path " << (dir / "proxy").string() << ";\n"
             << "  fastcgi_temp_path " << (dir / "fastcgi").string() << ";\n"
             << "  uwsgi_temp_path " << (dir / "uwsgi").string() << ";\n"
             << "  scgi_temp_path " << (dir / "scgi").string() << ";\n"
             << "  server {\n"
             << "    listen 127.0.0.1:" << port_ << (options.tls ? " ssl" : "") << ";\n"
             << "    root " << root_.string() << ";\n";
        if (options.tls) {
            conf << "    ssl_certificate " << (dir / "cert.pem").string() << ";\n"
                 << "    ssl_certificate_key " << (dir / "key.pem").string() << ";\n";
        }
        if (!options.ranges) conf << "    max_ranges 0;\n";
        conf << options.extra << "  }\n}\n";
    }

    ScratchDir scratch_;
    std::filesystem::path root_;
    std::uint16_t port_ = 0;
    bool tls_ = false;
    std::unique_ptr<ChildProcess> child_;
};

// Python's http.server, which ignores Range and always sends the whole file.
class PythonServer {
public:
    explicit PythonServer(const std::filesystem::path& root) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int probe = ListenOnFreePort(port_);
            ::close(probe);
            child_ = std::make_unique<ChildProcess>(
                std::vector<std::string>{"/usr/bin/python3", "-m", "http.server", std::to_string(port_), "--bind",
                                         "127.0.0.1", "--directory", root.string()},
                (scratch_.path() / "log").string());
            if (WaitUntilAnswering(*child_, port_)) return;
            child_.reset();
        }
        throw std::runtime_error("python3 -m http.server did not start: " + ReadText(scratch_.path() / "log"));
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Its log: one line per request, "... "GET /path HTTP/1.1" STATUS -".
    std::string Log() const { return ReadText(scratch_.path() / "log"); }

private:
    ScratchDir scratch_;
    std::uint16_t port_ = 0;
    std::unique_ptr<ChildProcess> child_;
};

// A server that takes connections and never says a word: the kernel completes each
// handshake into the listen queue, and nobody ever accepts.
class SilentServer {
public:
    SilentServer() : socket_(ListenOnFreePort(port_)) {}
    ~SilentServer() { ::close(socket_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    std::uint16_t port_ = 0;
    int socket_;
};

// A server whose listen queue is full, so the kernel drops every further connection attempt
// unanswered: a connection that never completes, as behind a firewall that drops packets.
class UnreachableServer {
public:
    UnreachableServer() : socket_(ListenOnFreePort(port_, 0)) {
        // A backlog of 0 holds one connection; two make sure it is full.
        for (int& client : clients_) {
            client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port_);
            ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the handshakes settle
    }
    ~UnreachableServer() {
        for (int client : clients_) ::close(client);
        ::close(socket_);
    }
    UnreachableServer(const UnreachableServer&) = delete;
    UnreachableServer& operator=(const UnreachableServer&) = delete;
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    std::uint16_t port_ = 0;
    int socket_;
    int clients_[2] = {-1, -1};
};

// Answers each request on 127.0.0.1 with the bytes scripted for it, whatever was asked, and
// closes the connection: a server that breaks the rules in exactly the way a test wants. The
// n-th connection gets the n-th answer; the last answer goes to every connection after it.
class ScriptedServer {
public:
    explicit ScriptedServer(std::string answer) : ScriptedServer(std::vector<std::string>{std::move(answer)}) {}
    explicit ScriptedServer(std::vector<std::string> answers)
        : answers_(std::move(answers)), socket_(ListenOnFreePort(port_)) {
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        ::shutdown(socket_, SHUT_RDWR);  // wakes the accept
        thread_.join();
        ::close(socket_);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::uint16_t Port() const { return port_; }
    // Each request's line and headers, in the order they came.
    std::vector<std::string> Requests() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        for (;;) {
            const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            const std::string& answer = answers_[std::min(served_++, answers_.size() - 1)];
            std::size_t sent = 0;
            while (sent < answer.size()) {
                const ssize_t put = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (put <= 0) break;  // the client hung up
                sent += static_cast<std::size_t>(put);
            }
            ::close(client);
        }
    }

    std::vector<std::string> answers_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::size_t served_ = 0;
    std::uint16_t port_ = 0;
    int socket_;
    std::thread thread_;
};

}  // namespace kelvara::testing
