/*
 * Finds two of a run's paths that lead to the same file. Each path is first reduced to an
 * identity, device and inode when stat succeeds and a normalized path otherwise; the identities
 * are then compared pair by pair. Files are neither opened nor created, so the answer holds for
 * the moment of the check.
 */
#include "driver/OutputPaths.h"

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <system_error>

namespace fleet {
namespace {

namespace fs = std::filesystem;

struct Identity {
    bool exists = false;
    bool shareable = false;  // a device or a pipe: naming it twice destroys nothing
    dev_t device = 0;
    ino_t inode = 0;
    fs::path normal;  // for a file not there yet
};

// Where a write would land: a dangling symbolic link is followed to its target.
fs::path followDanglingLinks(fs::path path) {
    constexpr int kMostLinks = 40;  // as the kernel's own limit
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling one is still seen; the cap ends a
    // cycle such as a -> b -> a.
    for (int k = 0; k < kMostLinks && fs::is_symlink(fs::symlink_status(path, error)); ++k) {
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            break;
        // A relative target counts from the link's own folder: out/a.json -> b.json gives
        // out/b.json.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// Any failure of stat counts as "not there", not just a missing file.
Identity identityOf(const std::string& path) {
    Identity id;
    struct stat status{};
    if (::stat(path.c_str(), &status) == 0) {
        id.exists = true;
        id.shareable =
            S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
        id.device = status.st_dev;
        id.inode = status.st_ino;
        return id;
    }
    std::error_code error;
    const fs::path absolute = fs::absolute(followDanglingLinks(path), error);
    id.normal = fs::weakly_canonical(absolute, error);
    if (error)
        id.normal = absolute.lexically_normal();
    return id;
}

bool same(const Identity& a, const Identity& b) {
    if (a.exists != b.exists)
        return false;
    if (a.exists)
        return !a.shareable && a.device == b.device && a.inode == b.inode;
    return a.normal == b.normal;
}

}  // namespace

std::string sameFileNamedTwice(const std::vector<RunFile>& files) {
    std::vector<Identity> ids;
    for (const RunFile& file : files)
        ids.push_back(identityOf(file.path));
    for (std::size_t a = 0; a < files.size(); ++a) {
        // Starting after a compares each pair once and never a file with itself.
        for (std::size_t b = a + 1; b < files.size(); ++b) {
            if (same(ids[a], ids[b]))
                return files[a].role + " and " + files[b].role + " name the same file (" +
                       files[b].path + ")";
        }
    }
    return "";
}

}  // namespace fleet
