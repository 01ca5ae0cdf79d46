#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "driver/ProgramVariant.h"
#include "run/RunResult.h"

namespace fleet {

std::string resultsFileName(const ProgramVariant& variant, const std::string& date);
std::string resultsHeaderLine(const std::vector<std::string>& headerEntries);
// The instance path is written with its tabs, carriage returns and line feeds
// as \t, \r and \n, so that the line keeps its columns.
std::string resultsLine(const ProgramVariant& variant, int n, int v, const std::string& path,
                        const RunResult& result);
std::string escapedInstancePath(const std::string& path);
// Bytes to keep free for the results line of a run on this instance path.
std::size_t resultsLineRoom(const std::string& path);
// Default stream format of a double (%g with six significant digits).
std::string formatDouble(double value);

// The results file of the day, opened before the solve so that a file that
// cannot take the results line ends the run before the work is done, and held
// open until the line is in it. Every failure is reported and returned as
// false; ending the run is the caller's.
class ResultsFile {
  public:
    // `room`: bytes the results line will need; they are reserved on disk
    // where the file system allows it, so that a full disk shows at the start.
    ResultsFile(std::string name, std::size_t room);
    ~ResultsFile();
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    // Opens an existing file for appending. A missing one is not created yet:
    // it comes into being with its header, once there is a run to record.
    // False after "Unable to open file" on standard output (the reason on
    // standard error), or when the room cannot be reserved (a full disk).
    bool open();
    // open() found no file: it still needs its header.
    bool isNew() const { return isNew_; }
    // Creates the missing file with its header line. False after the fault is
    // named on standard error; a file it created is removed again, so that the
    // next run writes the header.
    bool writeHeader(const std::string& headerLine);
    // Appends the line and closes the file. False after the fault and the line
    // itself are written to standard error, so that the result is not lost.
    bool writeLine(const std::string& line);

    const std::string& name() const { return name_; }

  private:
    bool reportUnopenable(int error) const;
    bool reserveRoom();
    bool closeFile();

    std::string name_;
    std::size_t room_;
    int fd_ = -1;
    bool isNew_ = false;
};

// The header line, into a file that open() found missing.
bool writeResultsHeader(ResultsFile& file, const std::vector<std::string>& headerEntries);
// The results line of a run; closes the file.
bool writeResultsLine(ResultsFile& file, const ProgramVariant& variant, int n, int v,
                      const std::string& path, const RunResult& result);

}  // namespace fleet
