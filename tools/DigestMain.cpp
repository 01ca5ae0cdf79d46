// fleet-digest road|sea FOLDER FILE...: for every road or maritime instance file
// (a path relative to FOLDER), one line "FILE<TAB>CUSTOMERS<TAB>DIGEST", read with
// the file's own customer count (line 1 of a road file, the first header value
// of a maritime one).
#include <fstream>
#include <iostream>
#include <limits>
#include <string>

#include "instance/InstanceData.h"
#include "tools/InstanceDigest.h"

namespace {

int fileCustomerCount(const std::string& path, bool road) {
    std::ifstream in(path);
    if (!road) {
        in.ignore(std::numeric_limits<std::streamsize>::max(), '[');
    }
    int n = -1;
    in >> n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    if (argc < 3 || (kind != "road" && kind != "sea")) {
        std::cerr << "usage: fleet-digest road|sea FOLDER FILE...\n";
        return 2;
    }
    const bool road = kind == "road";
    const std::string folder = argv[2];
    int failed = 0;
    for (int k = 3; k < argc; ++k) {
        const std::string name = argv[k];
        const std::string path = folder + "/" + name;
        const int n = fileCustomerCount(path, road);
        if (n < 0) {
            std::cerr << path << ": no customer count\n";
            ++failed;
            continue;
        }
        fleet::InstanceData data = fleet::prepareInstanceData(n + 1);
        const bool ok = road ? fleet::readRoadInstance(path, n + 1, data)
                             : fleet::readMaritimeInstance(path, n, data);
        if (!ok) {
            ++failed;
            continue;
        }
        std::cout << name << '\t' << n << '\t' << fleet::digestText(fleet::instanceDigest(data))
                  << '\n';
    }
    return failed == 0 ? 0 : 1;
}
