#pragma once

#include <string>
#include <vector>

namespace fleet {

// A file that a run reads or writes, and what it is to the run.
struct RunFile {
    std::string role;  // "the instance", "--solution", ...
    std::string path;
};

// The first two of `files` that name the same file, said as "--solution and
// the results file name the same file (<path>)"; empty when there are none.
// Existing files are the same when their device and inode are; files not there
// yet when their paths are, made absolute and normal, with the symbolic links
// of their existing folders resolved (and a dangling link's target followed).
// Devices and pipes (/dev/null, /dev/stdout) may be named any number of times.
std::string sameFileNamedTwice(const std::vector<RunFile>& files);

}  // namespace fleet
