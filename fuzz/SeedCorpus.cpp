// fleet-fuzz-seeds OUT EXAMPLES: writes the seed corpus of every harness into
// OUT/<harness>/, from the instance generator and the files in EXAMPLES. Each
// seed is one byte with the reader's arguments (see FuzzSupport.h), then an
// instance file as the programs read it: generated in both road layouts and
// both line ends, and maritime files with and without names and line breaks.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/InstanceGenerator.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSeaBit = 0x80;

struct Seed {
    bool road;
    int customers;  // described by the file
    std::string text;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Kramer sets' layout: one empty line after the matrix, single tabs.
std::string oneEmptyLine(std::string text) {
    const std::size_t at = text.find("\n\n\n");
    if (at != std::string::npos)
        text.erase(at, 1);
    return text;
}

std::string withCrLf(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n')
            out += '\r';
        out += ch;
    }
    return out;
}

// Bare lists: no names, no line ends.
std::string bareLists(const std::string& text) {
    std::string out;
    bool inList = false;
    int depth = 0;
    for (char ch : text) {
        if (ch == '[') {
            ++depth;
            inList = true;
        }
        if (inList && ch != '\n')
            out += ch;
        if (ch == ']' && --depth == 0) {
            inList = false;
            out += ' ';
        }
    }
    return out;
}

void write(const fs::path& folder, const std::string& name, int argumentByte,
           const std::string& text) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << static_cast<char>(argumentByte) << text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fleet-fuzz-seeds OUT EXAMPLES\n";
        return 2;
    }
    const fs::path out = argv[1];
    std::vector<Seed> seeds;
    for (const int customers : {1, 2, 3, 5, 8, 12}) {
        for (const uint32_t seed : {1u, 2u}) {
            fleet::GeneratorOptions road;
            road.seed = seed;
            road.customers = customers;
            const std::string roadText = fleet::roadFormat(fleet::generateInstance(road));
            seeds.push_back({true, customers, roadText});
            seeds.push_back({true, customers, oneEmptyLine(roadText)});
            seeds.push_back({true, customers, withCrLf(roadText)});
            const std::string seaText = fleet::maritimeFormat(
                fleet::generateInstance(fleet::maritimeOptions(seed, customers)));
            seeds.push_back({false, customers, seaText});
            seeds.push_back({false, customers, bareLists(seaText)});
        }
    }
    for (const auto& entry : fs::directory_iterator(argv[2])) {
        // The JSON examples seed the JSON reader (all customers), the others
        // the benchmark readers.
        if (entry.path().extension() == ".json") {
            write(out / "json_reader", "seed-" + entry.path().stem().string(), 0,
                  readFile(entry.path()));
            continue;
        }
        if (entry.path().extension() != ".txt")
            continue;
        const std::string text = readFile(entry.path());
        const bool road = text.find('[') == std::string::npos;
        const std::size_t start = road ? 0 : text.find('[') + 1;
        seeds.push_back({road, std::stoi(text.substr(start)), text});
    }
    int count = 0;
    for (const Seed& s : seeds) {
        // The whole file, and its front.
        for (const int asked : {s.customers, s.customers / 2}) {
            const std::string name = "seed-" + std::to_string(count++);
            write(out / (s.road ? "road_reader" : "maritime_reader"), name, asked, s.text);
            write(out / "arc_matrices", name, asked | (s.road ? 0 : kSeaBit), s.text);
        }
    }
    std::cout << count << " seeds written to " << out.string() << "\n";
    return 0;
}
