// corpus_main.cpp: runs every call of the export table once and writes what each produced, one
// line a call: "name <tab> succeeded <tab> pixel offset, stride, bit count, height <tab> hex bytes".
// The same program built for both targets must write the same lines; `--compare A B` reads two
// such files and names every call that differs, with its first differing pixel.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export_calls.h"

namespace {

int Write()
{
    static const char kHex[] = "0123456789abcdef";
    CallWindow window;   // nothing armed: the calls run as a host makes them
    for (const ExportCall& call : ExportCalls()) {
        if (call.posixOnly) continue;
        const CallResult result = call.run(window);
        std::string hex;
        hex.reserve(2 * result.bytes.size());
        for (uint8_t b : result.bytes) hex += kHex[b >> 4], hex += kHex[b & 15];
        std::printf("%s\t%d\t%zu %d %d %d\t%s\n", call.name.c_str(), result.succeeded ? 1 : 0, result.pixelOffset,
                    result.stride, result.bitCount, result.height, hex.c_str());
    }
    return 0;
}

struct Line {
    std::string succeeded, layout, hex;
};

std::map<std::string, Line> Read(const char* path, std::vector<std::string>* order)
{
    std::map<std::string, Line> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();   // written under Wine
        std::istringstream fields(text);
        std::string name;
        Line line;
        std::getline(fields, name, '\t');
        std::getline(fields, line.succeeded, '\t');
        std::getline(fields, line.layout, '\t');
        std::getline(fields, line.hex, '\t');
        if (order) order->push_back(name);
        lines[name] = line;
    }
    return lines;
}

// Where byte `at` of a result lies: a pixel (x, y from the top) or the head before the pixels.
std::string Place(const std::string& layout, size_t at)
{
    size_t offset = 0;
    int stride = 0, bits = 0, height = 0;
    std::istringstream(layout) >> offset >> stride >> bits >> height;
    std::ostringstream out;
    if (stride <= 0 || bits <= 0 || at < offset) {
        out << "byte " << at << (stride > 0 ? " of the header or colour table" : "");
        return out.str();
    }
    const size_t row = (at - offset) / size_t(stride), column = (at - offset) % size_t(stride);
    out << "pixel (" << column * 8 / size_t(bits) << ", " << (height > 0 ? size_t(height) - 1 - row : row) << "), byte "
        << at;
    return out.str();
}

int Compare(const char* a, const char* b)
{
    std::vector<std::string> order;
    const auto left = Read(a, &order), right = Read(b, nullptr);
    int differing = 0;
    for (const std::string& name : order) {
        const auto other = right.find(name);
        const Line& mine = left.at(name);
        if (other == right.end()) {
            std::printf("%s: missing from %s\n", name.c_str(), b);
            ++differing;
            continue;
        }
        const Line& theirs = other->second;
        if (mine.succeeded != theirs.succeeded) {
            std::printf("%s: succeeded %s against %s\n", name.c_str(), mine.succeeded.c_str(), theirs.succeeded.c_str());
            ++differing;
        } else if (mine.hex != theirs.hex) {
            size_t i = 0;
            while (i < mine.hex.size() && i < theirs.hex.size() && mine.hex[i] == theirs.hex[i]) ++i;
            const size_t at = i / 2;
            std::printf("%s: first difference at %s: %s against %s (%zu against %zu bytes)\n", name.c_str(),
                        Place(mine.layout, at).c_str(), mine.hex.substr(2 * at, 2).c_str(),
                        theirs.hex.substr(2 * at, 2).c_str(), mine.hex.size() / 2, theirs.hex.size() / 2);
            ++differing;
        }
    }
    if (right.size() != left.size()) ++differing;
    std::printf("corpus: %zu calls compared, %d differ\n", order.size(), differing);
    return differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) return Compare(argv[2], argv[3]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--compare A B]\n", argv[0]);
        return 2;
    }
    return Write();
}
