#include "driver/Results.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <sstream>
#include <system_error>
#include <utility>

namespace fleet {

std::string formatDouble(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string resultsFileName(const ProgramVariant& variant, const std::string& date) {
    return std::string(variant.resultsFilePrefix) + date + ".txt";
}

std::string resultsHeaderLine(const std::vector<std::string>& headerEntries) {
    std::string line = "Customers\tVehicles\tInstance\t";
    for (std::size_t k = 0; k < headerEntries.size(); ++k) {
        if (k > 0)
            line += "\t";
        line += headerEntries[k];
    }
    return line + "\n";
}

std::string escapedInstancePath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        switch (ch) {
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::size_t resultsLineRoom(const std::string& path) {
    // Two counts, three doubles of at most 12 characters, a status text and tabs.
    constexpr std::size_t kBesidesThePath = 128;
    return escapedInstancePath(path).size() + kBesidesThePath;
}

std::string resultsLine(const ProgramVariant& variant, int n, int v, const std::string& path,
                        const RunResult& result) {
    std::ostringstream line;
    line << n << "\t" << v << "\t" << escapedInstancePath(path) << "\t" << result.elapsedTime
         << "\t";
    if (result.infeasible && variant.roadReporting) {
        line << "infeas";
    } else {
        line << result.objective;
    }
    line << "\t";
    // A run that stopped before proving its result always shows its gap.
    if (!variant.roadReporting || result.timeLimitReached || result.stoppedEarly) {
        line << result.gapPercent;
    } else {
        line << "0.0";
    }
    line << "\t" << result.statusText << "\n";
    return line.str();
}

namespace {

std::string reason(int error) { return std::generic_category().message(error); }

// The whole text, also when the system takes it in parts; 0 or the error.
int writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

constexpr int kAppend = O_WRONLY | O_APPEND | O_CLOEXEC;
// Read as well where allowed: the last byte tells whether a line ends there.
constexpr int kReadAndAppend = O_RDWR | O_APPEND | O_CLOEXEC;

int openForAppending(const std::string& name) {
    const int fd = ::open(name.c_str(), kReadAndAppend);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return ::open(name.c_str(), kAppend);
}

// A file whose last line has no line end yet (cut short, or edited by hand)
// gets one before the next line, so that the two lines do not run together.
bool endsInsideALine(int fd) {
    struct stat status{};
    char last = '\n';
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
           ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

}  // namespace

ResultsFile::ResultsFile(std::string name, std::size_t room)
    : name_(std::move(name)), room_(room) {}

ResultsFile::~ResultsFile() {
    // Only on a way out that has already failed or has nothing to write.
    if (fd_ >= 0)
        ::close(fd_);
}

bool ResultsFile::open() {
    fd_ = openForAppending(name_);
    if (fd_ < 0 && errno == ENOENT) {
        // A symbolic link to a missing file is no file to create: its header
        // could not be written at the end.
        struct stat link{};
        if (::lstat(name_.c_str(), &link) == 0) {
            std::cerr << "Results file " << name_ << ": a symbolic link to a missing file\n";
            std::cout << "Unable to open file" << std::flush;
            return false;
        }
        isNew_ = true;
        return true;
    }
    if (fd_ < 0)
        return reportUnopenable(errno);
    return reserveRoom();
}

bool ResultsFile::writeHeader(const std::string& headerLine) {
    fd_ = ::open(name_.c_str(), kAppend | O_CREAT | O_EXCL, 0666);
    if (fd_ < 0 && errno == EEXIST) {
        // Another run of the day made it in the meantime, with its header.
        isNew_ = false;
        return open();
    }
    if (fd_ < 0)
        return reportUnopenable(errno);
    const int error = writeAll(fd_, headerLine);
    if (error != 0) {
        std::cerr << "Unable to write file " << name_ << ": " << reason(error) << "\n";
    }
    if (error != 0 || !reserveRoom()) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(name_.c_str());
        return false;
    }
    isNew_ = false;
    return true;
}

bool ResultsFile::reportUnopenable(int error) const {
    std::cerr << "Results file " << name_ << ": " << reason(error) << "\n";
    std::cout << "Unable to open file" << std::flush;
    return false;
}

bool ResultsFile::reserveRoom() {
#ifdef FALLOC_FL_KEEP_SIZE
    struct stat status{};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))
        return true;
    // Blocks past the end, the size unchanged: the file reads as before.
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, status.st_size, static_cast<off_t>(room_)) != 0 &&
        (errno == ENOSPC || errno == EDQUOT)) {
        const int error = errno;
        std::cerr << "Unable to write file " << name_ << ": " << reason(error) << "\n";
        return false;
    }
    // Where a file system cannot reserve, the write is still checked.
#endif
    return true;
}

bool ResultsFile::closeFile() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

bool ResultsFile::writeLine(const std::string& line) {
    int error = writeAll(fd_, endsInsideALine(fd_) ? "\n" + line : line);
    if (!closeFile() && error == 0)
        error = errno;
    if (error != 0) {
        std::cerr << "Unable to write file " << name_ << ": " << reason(error)
                  << "; the results line of this run:\n"
                  << line << std::flush;
        return false;
    }
    return true;
}

bool writeResultsHeader(ResultsFile& file, const std::vector<std::string>& headerEntries) {
    return file.writeHeader(resultsHeaderLine(headerEntries));
}

bool writeResultsLine(ResultsFile& file, const ProgramVariant& variant, int n, int v,
                      const std::string& path, const RunResult& result) {
    return file.writeLine(resultsLine(variant, n, v, path, result));
}

}  // namespace fleet
