#pragma once

#include <gtest/gtest.h>

#include <string>

#include "instance/InstanceData.h"
#include "support/RunProgram.h"

namespace fleet::testing {

struct Read {
    bool ok;
    InstanceData data;
    std::string err;  // what the reader wrote to standard error
};

// Writes `text` to `fileName` in a fresh folder and reads it with `reader`,
// handing it `nodeCount`; the data is prepared as the driver prepares it.
template <class Reader>
Read readInstanceText(Reader reader, const std::string& fileName, const std::string& text,
                      int customers, int nodeCount) {
    TempDir dir;
    dir.write(fileName, text);
    Read r{false, prepareInstanceData(customers + 1), ""};
    ::testing::internal::CaptureStderr();
    r.ok = reader(dir.file(fileName).string(), nodeCount, r.data);
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
}

}  // namespace fleet::testing
