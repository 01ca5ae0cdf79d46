#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fleet::testing {

// A fresh working directory under the system's temporary folder, removed at the end.
class TempDir {
  public:
    TempDir() {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() /
                ("fleet-test-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    // Names of the files in the folder whose name starts with `prefix`.
    std::vector<std::string> filesStartingWith(const std::string& prefix) const {
        return namesStartingWith(path_, prefix);
    }
    static std::vector<std::string> namesStartingWith(const std::filesystem::path& dir,
                                                      const std::string& prefix) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0)
                names.push_back(name);
        }
        return names;
    }

  private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

inline std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

// The last line of the one results file in `dir`, split at its tabs; empty
// when there is not exactly one such file or it holds no line past its header.
inline std::vector<std::string> resultsLine(const TempDir& dir) {
    const auto files = dir.filesStartingWith("Branch-and-Price-");
    if (files.size() != 1)
        return {};
    const auto lines = splitLines(readFile(dir.file(files[0])));
    return lines.size() >= 2 ? splitTabs(lines.back()) : std::vector<std::string>{};
}

struct ProgramRun {
    int exitStatus = -1;  // -1 when the program did not exit by itself
    std::string out;
    std::string err;
    bool timedOut = false;
    std::string setUpFailure;  // why RunOptions::setUp could not be done; the program did not run
};

// How a program is started.
struct RunOptions {
    enum class Input {
        Null,      // /dev/null
        IdlePipe,  // a pipe that stays open and silent, as in a batch job
        Terminal,  // a pseudo-terminal; type() sends keys to it
    };
    Input input = Input::Null;
    // RLIMIT_FSIZE in bytes, or -1 for none. SIGXFSZ is ignored, so that a
    // write past the limit fails with EFBIG, as for a program that handles it.
    long long fileSizeLimit = -1;
    // Runs in the child, in the working directory, before the program starts;
    // a non-empty result says why it could not be done.
    std::function<std::string()> setUp;
};

// A program started in `workingDir`; standard output and standard error are
// pipes read by the test.
class StartedProgram {
  public:
    StartedProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& workingDir, const RunOptions& options = {}) {
        int out[2], err[2], status[2], in[2] = {-1, -1};
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
            ::pipe2(status, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        std::string terminal;
        if (options.input == RunOptions::Input::IdlePipe && ::pipe2(in, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        if (options.input == RunOptions::Input::Terminal) {
            in[1] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (in[1] < 0 || ::grantpt(in[1]) != 0 || ::unlockpt(in[1]) != 0)
                throw std::runtime_error("pseudo-terminal");
            terminal = ::ptsname(in[1]);
        }
        std::vector<std::string> words{program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork");
        if (pid_ == 0) {
            auto fail = [&](const std::string& why) {
                const std::string text = why.empty() ? "failed" : why;
                (void)!::write(status[1], text.data(), text.size());
                ::_exit(127);
            };
            int input = -1;
            if (options.input == RunOptions::Input::Null)
                input = ::open("/dev/null", O_RDONLY);
            else if (options.input == RunOptions::Input::IdlePipe)
                input = in[0];
            else if (::setsid() >= 0)
                input = ::open(terminal.c_str(), O_RDWR);
            if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(out[1], 1) < 0 ||
                ::dup2(err[1], 2) < 0) {
                fail(std::string("standard streams: ") + std::strerror(errno));
            }
            if (::chdir(workingDir.c_str()) != 0)
                fail(std::string("chdir: ") + std::strerror(errno));
            if (options.setUp) {
                const std::string why = options.setUp();
                if (!why.empty())
                    fail(why);
            }
            if (options.fileSizeLimit >= 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                                   static_cast<rlim_t>(options.fileSizeLimit)};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    fail(std::string("setrlimit: ") + std::strerror(errno));
            }
            ::execvp(program.c_str(), argv.data());  // a bare name is looked up on PATH
            fail("exec " + program + ": " + std::strerror(errno));
        }
        ::close(out[1]);
        ::close(err[1]);
        ::close(status[1]);
        if (in[0] >= 0)
            ::close(in[0]);
        out_ = out[0];
        err_ = err[0];
        in_ = in[1];
        // Empty once the program has started: the pipe closes on exec.
        char buffer[512];
        ssize_t got;
        while ((got = ::read(status[0], buffer, sizeof buffer)) > 0)
            setUpFailure_.append(buffer, static_cast<std::size_t>(got));
        ::close(status[0]);
    }
    ~StartedProgram() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {out_, err_, in_}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Reads the program's output until its standard output holds `text`;
    // false when the output ends or the time is up first.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (run_.out.find(text) == std::string::npos) {
            if (!readSome(deadline))
                return run_.out.find(text) != std::string::npos;
        }
        return true;
    }
    // The program is still running (it has not exited).
    bool running() {
        if (reaped_)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_)
            return true;
        reap(status);
        return false;
    }
    // Sends a signal to the program.
    void sendSignal(int signal) const { ::kill(pid_, signal); }
    // The program has a handler for the signal (the caught mask of /proc/<pid>/status).
    bool catches(int signal) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
        }
        return false;
    }
    // The process's figure `key` in /proc/<pid>/status ("VmSize"), in bytes; -1 when absent.
    long long statusBytes(const std::string& key) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind(key + ":", 0) == 0)
                return std::stoll(line.substr(key.size() + 1)) * 1024;
        }
        return -1;
    }
    pid_t pid() const { return pid_; }
    // Sends text to the program's standard input (a pipe or the terminal).
    void type(const std::string& text) { (void)!::write(in_, text.data(), text.size()); }

    // Reads all output and waits for the end; a program that runs longer than
    // `timeout` is killed and reported as timed out.
    ProgramRun finish(std::chrono::milliseconds timeout = std::chrono::minutes(10)) {
        run_.setUpFailure = setUpFailure_;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (readSome(deadline)) {
        }
        if (std::chrono::steady_clock::now() >= deadline && running()) {
            run_.timedOut = true;
            ::kill(pid_, SIGKILL);
        }
        if (!reaped_) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            reap(status);
        }
        return run_;
    }

  private:
    // One round of reading; false when both outputs have ended or the time is up.
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        std::string* into[2] = {&run_.out, &run_.err};
        int* owners[2] = {&out_, &err_};
        if (out_ < 0 && err_ < 0)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return false;
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[k]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(*owners[k]);
                *owners[k] = -1;
            }
        }
        return true;
    }
    void reap(int status) {
        reaped_ = true;
        run_.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid_ = -1;
    bool reaped_ = false;
    int out_ = -1, err_ = -1, in_ = -1;
    std::string setUpFailure_;
    ProgramRun run_;
};

// Runs a program with arguments in `workingDir`, standard input from /dev/null
// unless the options say otherwise.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& workingDir,
                             const RunOptions& options = {}) {
    return StartedProgram(program, args, workingDir, options).finish();
}

}  // namespace fleet::testing
