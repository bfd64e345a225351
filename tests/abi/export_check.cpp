// export_check.cpp: checks the export and import tables of the cross-built wendax.dll.
//
//   wendax_export_check [--stripped] <wendax.dll> <export_list.inc> <ordinals.txt>
//
// Reads the PE file itself. Every entry of ordinals.txt must be listed in export_list.inc, and
// every entry of that list exported under its plain name (no '@', no leading '_') at the ordinal
// that ordinals.txt gives; the DLL exports nothing else and
// imports only system DLLs. With --stripped (the DLL that the SDK ships) it must also carry no
// symbol table and no debug section. Prints one line per problem, then the tally of checks.
// Exit code: 0 all checks passed, 1 a check failed, 2 an input could not be read, 77 no DLL
// (ctest counts that as skipped: the win32 build has not been made).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitNoDll = 77;

struct ListedExport {
    std::string name;
    uint32_t ordinal;
};

class Tally {
public:
    void Pass() { ++passed_; }
    void Fail(const std::string& problem)
    {
        std::printf("%s\n", problem.c_str());
        ++failed_;
    }
    bool Check(bool ok, const std::string& problem)
    {
        ok ? Pass() : Fail(problem);
        return ok;
    }
    int passed() const { return passed_; }
    int failed() const { return failed_; }

private:
    int passed_ = 0;
    int failed_ = 0;
};

bool ReadText(const std::string& path, std::vector<std::string>* lines)
{
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
    }
    return true;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool AllOf(const std::string& text, bool (*accept)(char))
{
    return !text.empty() && std::all_of(text.begin(), text.end(), accept);
}
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsInternalNameChar(char c) { return IsNameChar(c) || c == '@'; }

// "WX_EXPORT(name, ordinal)" or "WX_EXPORT(name, ordinal, internal name)", a // comment may follow.
bool ParseEntry(const std::string& line, std::string* name, uint32_t* ordinal)
{
    const std::string head = "WX_EXPORT(";
    const size_t close = line.find(')');
    if (line.rfind(head, 0) != 0 || close == std::string::npos) return false;
    const std::string tail = Trim(line.substr(close + 1));
    if (!tail.empty() && tail.rfind("//", 0) != 0) return false;
    std::vector<std::string> fields;
    std::istringstream args(line.substr(head.size(), close - head.size()));
    for (std::string field; std::getline(args, field, ',');) fields.push_back(Trim(field));
    if (fields.size() < 2 || fields.size() > 3) return false;
    if (!AllOf(fields[0], IsNameChar) || IsDigit(fields[0][0])) return false;
    if (!AllOf(fields[1], IsDigit) || fields[1].size() > 9) return false;
    if (fields.size() == 3 && !AllOf(fields[2], IsInternalNameChar)) return false;
    *name = fields[0];
    *ordinal = uint32_t(std::stoul(fields[1]));
    return true;
}

// A PE image in memory. Reads past the end give 0 and mark the image malformed.
class PeImage {
public:
    explicit PeImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    uint16_t U16(uint64_t offset)
    {
        if (offset + 2 > bytes_.size()) return Bad<uint16_t>();
        return uint16_t(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    uint32_t U32(uint64_t offset)
    {
        if (offset + 4 > bytes_.size()) return Bad<uint32_t>();
        return uint32_t(bytes_[offset]) | uint32_t(bytes_[offset + 1]) << 8 |
               uint32_t(bytes_[offset + 2]) << 16 | uint32_t(bytes_[offset + 3]) << 24;
    }
    bool malformed() const { return malformed_; }
    size_t size() const { return bytes_.size(); }

    // Reads the headers; false when this is no PE file.
    bool ParseHeaders()
    {
        if (bytes_.size() < 64 || bytes_[0] != 'M' || bytes_[1] != 'Z') return false;
        const uint64_t pe = U32(0x3C);
        if (U32(pe) != 0x00004550) return false;  // "PE\0\0"
        const uint64_t coff = pe + 4;
        machine_ = U16(coff);
        const uint32_t sectionCount = U16(coff + 2);
        const uint64_t optional = coff + 20;
        const uint32_t optionalBytes = U16(coff + 16);
        symbolTable_ = U32(coff + 8);
        symbolCount_ = U32(coff + 12);
        characteristics_ = U16(coff + 18);
        magic_ = U16(optional);
        const uint64_t dirCountAt = optional + (magic_ == 0x20B ? 108 : 92);
        directoryCount_ = U32(dirCountAt);
        directories_ = dirCountAt + 4;
        for (uint32_t i = 0; i < sectionCount; ++i) {
            const uint64_t at = optional + optionalBytes + uint64_t(i) * 40;
            std::string name;
            for (uint64_t c = at; c < at + 8 && c < bytes_.size() && bytes_[c] != 0; ++c) name += char(bytes_[c]);
            sections_.push_back({name, U32(at + 8), U32(at + 12), U32(at + 16), U32(at + 20)});
        }
        return !malformed_;
    }

    uint16_t machine() const { return machine_; }
    uint16_t magic() const { return magic_; }
    bool isDll() const { return (characteristics_ & 0x2000) != 0; }
    uint32_t symbolCount() const { return symbolCount_; }

    // Sections that only a debugger reads (".debug_*", ".zdebug_*"). A name longer than 8 bytes
    // is kept in the string table after the symbols and written "/offset" in the section header;
    // a stripped DLL keeps that table, without symbols, for names such as ".eh_frame".
    std::vector<std::string> DebugSections()
    {
        std::vector<std::string> names;
        for (const Section& s : sections_) {
            std::string name = s.name;
            if (name.size() > 1 && name[0] == '/' && AllOf(name.substr(1), IsDigit)) {
                const uint64_t strings = uint64_t(symbolTable_) + uint64_t(symbolCount_) * 18;
                name.clear();
                uint64_t at = strings + std::stoul(s.name.substr(1));
                for (; at < bytes_.size() && bytes_[at] != 0 && name.size() < 256; ++at) name += char(bytes_[at]);
            }
            if (name.rfind(".debug", 0) == 0 || name.rfind(".zdebug", 0) == 0) names.push_back(name);
        }
        return names;
    }

    // Data directory `index`: its RVA (0 when absent) and size.
    uint32_t DirectoryRva(uint32_t index) { return index < directoryCount_ ? U32(directories_ + index * 8) : 0; }
    uint32_t DirectorySize(uint32_t index) { return index < directoryCount_ ? U32(directories_ + index * 8 + 4) : 0; }

    // File offset of a relative virtual address; past the file when no section holds it.
    uint64_t Offset(uint32_t rva)
    {
        for (const Section& s : sections_) {
            const uint32_t span = std::max(s.virtualSize, s.rawSize);
            if (rva >= s.virtualAddress && rva - s.virtualAddress < span)
                return uint64_t(rva - s.virtualAddress) + s.rawOffset;
        }
        malformed_ = true;
        return bytes_.size();
    }
    uint32_t U32At(uint32_t rva) { return U32(Offset(rva)); }
    uint16_t U16At(uint32_t rva) { return U16(Offset(rva)); }

    std::string StringAt(uint32_t rva)
    {
        std::string text;
        for (uint64_t at = Offset(rva); at < bytes_.size() && bytes_[at] != 0 && text.size() < 1024; ++at)
            text += char(bytes_[at]);
        return text;
    }

private:
    struct Section {
        std::string name;
        uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
    };
    template <class T>
    T Bad()
    {
        malformed_ = true;
        return 0;
    }

    std::vector<uint8_t> bytes_;
    std::vector<Section> sections_;
    bool malformed_ = false;
    uint16_t machine_ = 0, characteristics_ = 0, magic_ = 0;
    uint32_t directoryCount_ = 0, symbolTable_ = 0, symbolCount_ = 0;
    uint64_t directories_ = 0;
};

constexpr uint32_t kExportDirectory = 0;
constexpr uint32_t kImportDirectory = 1;
constexpr uint32_t kDelayImportDirectory = 13;

struct DllExports {
    std::map<std::string, uint32_t> byName;   // name -> ordinal
    std::map<uint32_t, uint32_t> addresses;   // ordinal -> RVA, for the slots that hold one
};

DllExports ReadExports(PeImage& image)
{
    DllExports out;
    const uint32_t dir = image.DirectoryRva(kExportDirectory);
    if (dir == 0) return out;
    const uint32_t base = image.U32At(dir + 16);
    const uint32_t functionCount = image.U32At(dir + 20);
    const uint32_t nameCount = image.U32At(dir + 24);
    const uint32_t functions = image.U32At(dir + 28);
    const uint32_t names = image.U32At(dir + 32);
    const uint32_t nameOrdinals = image.U32At(dir + 36);
    // Counts beyond the file size cannot be genuine; stop there rather than loop on garbage.
    for (uint32_t i = 0; i < functionCount && i < image.size() / 4 && !image.malformed(); ++i) {
        const uint32_t rva = image.U32At(functions + 4 * i);
        if (rva != 0) out.addresses[base + i] = rva;
    }
    for (uint32_t i = 0; i < nameCount && i < image.size() / 4 && !image.malformed(); ++i) {
        const std::string name = image.StringAt(image.U32At(names + 4 * i));
        out.byName[name] = base + image.U16At(nameOrdinals + 2 * i);
    }
    return out;
}

bool HasName(const DllExports& dll, uint32_t ordinal)
{
    for (const auto& [name, named] : dll.byName)
        if (named == ordinal) return true;
    return false;
}

std::vector<std::string> ReadImports(PeImage& image)
{
    std::vector<std::string> dlls;
    if (const uint32_t dir = image.DirectoryRva(kImportDirectory)) {
        for (uint32_t at = dir; !image.malformed(); at += 20) {   // import descriptors, 20 bytes
            const uint32_t name = image.U32At(at + 12);
            if (name == 0) break;
            dlls.push_back(image.StringAt(name));
        }
    }
    if (const uint32_t dir = image.DirectoryRva(kDelayImportDirectory)) {
        for (uint32_t at = dir; !image.malformed(); at += 32) {   // delay-load descriptors, 32 bytes
            const uint32_t name = image.U32At(at + 4);
            if (name == 0) break;
            dlls.push_back(image.StringAt(name));
        }
    }
    return dlls;
}

std::string Lower(std::string text)
{
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsSystemDll(const std::string& dll)
{
    static const std::set<std::string> kSystem = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                                  "msvcrt.dll", "advapi32.dll"};
    const std::string name = Lower(dll);
    return kSystem.count(name) != 0 || name.rfind("api-ms-win-", 0) == 0;
}

bool IsDecorated(const std::string& name)
{
    return name.find('@') != std::string::npos || (!name.empty() && name[0] == '_');
}

// The plain name behind a stdcall or cdecl decoration: "_Name@16" -> "Name".
std::string Undecorated(std::string name)
{
    if (const size_t at = name.find('@'); at != std::string::npos) name.resize(at);
    while (!name.empty() && name[0] == '_') name.erase(0, 1);
    return name;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool wantStripped = argc == 5 && std::string(argv[1]) == "--stripped";
    if (argc != 4 && !wantStripped) {
        std::fprintf(stderr, "usage: %s [--stripped] <wendax.dll> <export_list.inc> <ordinals.txt>\n", argv[0]);
        return kExitBadInput;
    }
    const int first = wantStripped ? 2 : 1;
    const std::string dllPath = argv[first], listPath = argv[first + 1], ordinalsPath = argv[first + 2];

    std::ifstream dllFile(dllPath, std::ios::binary);
    if (!dllFile) {
        std::printf("%s: no such file (build the win32 target first)\n", dllPath.c_str());
        return kExitNoDll;
    }
    PeImage image(std::vector<uint8_t>(std::istreambuf_iterator<char>(dllFile), {}));

    std::vector<std::string> listLines, ordinalLines;
    if (!ReadText(listPath, &listLines) || !ReadText(ordinalsPath, &ordinalLines)) {
        std::printf("cannot read %s or %s\n", listPath.c_str(), ordinalsPath.c_str());
        return kExitBadInput;
    }

    Tally tally;

    // The reference table: "Name ordinal" lines.
    std::map<std::string, uint32_t> reference;
    for (size_t i = 0; i < ordinalLines.size(); ++i) {
        const std::string line = Trim(ordinalLines[i]);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, rest;
        uint32_t ordinal = 0;
        if (!(fields >> name >> ordinal) || (fields >> rest))
            tally.Fail("ordinals.txt:" + std::to_string(i + 1) + ": not a 'Name ordinal' line: " + line);
        else
            reference[name] = ordinal;
    }

    // The library's own list: WX_EXPORT(name, ordinal) or WX_EXPORT(name, ordinal, internal name).
    std::vector<ListedExport> listed;
    std::set<std::string> listedNames;
    std::set<uint32_t> listedOrdinals;
    for (size_t i = 0; i < listLines.size(); ++i) {
        const std::string line = Trim(listLines[i]);
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        const std::string where = "export_list.inc:" + std::to_string(i + 1) + ": ";
        ListedExport entry{{}, 0};
        if (!ParseEntry(line, &entry.name, &entry.ordinal)) {
            tally.Fail(where + "not a WX_EXPORT(name, ordinal) line: " + line);
            continue;
        }
        if (!listedNames.insert(entry.name).second) tally.Fail(where + entry.name + " is listed twice");
        if (!listedOrdinals.insert(entry.ordinal).second)
            tally.Fail(where + "ordinal " + std::to_string(entry.ordinal) + " is listed twice");
        listed.push_back(entry);
    }

    if (!image.ParseHeaders()) {
        tally.Fail(dllPath + ": not a PE file");
    } else {
        tally.Check(image.machine() == 0x014C && image.magic() == 0x10B, dllPath + ": not a 32-bit x86 image");
        tally.Check(image.isDll(), dllPath + ": not a DLL");
        if (wantStripped) {
            tally.Check(image.symbolCount() == 0, dllPath + ": not stripped: it has " +
                                                      std::to_string(image.symbolCount()) + " symbols");
            for (const std::string& section : image.DebugSections())
                tally.Fail(dllPath + ": not stripped: it has the debug section " + section);
        }
    }
    const DllExports dll = image.malformed() ? DllExports{} : ReadExports(image);
    const std::vector<std::string> imports = image.malformed() ? std::vector<std::string>{} : ReadImports(image);
    if (image.malformed()) tally.Fail(dllPath + ": truncated or malformed PE tables");
    if (dll.byName.empty()) tally.Fail(dllPath + ": exports no names");

    // Each listed export: plain name, the reference ordinal, an address.
    // DLL names and ordinal-only slots already reported against a listed export.
    std::set<std::string> explained;
    std::set<uint32_t> explainedOrdinals;
    for (const ListedExport& entry : listed) {
        const std::string& name = entry.name;
        const auto ref = reference.find(name);
        if (IsDecorated(name)) {
            tally.Fail(name + ": decorated name in export_list.inc");
        } else if (ref == reference.end()) {
            tally.Fail(name + ": not in ordinals.txt");
        } else if (entry.ordinal != ref->second) {
            tally.Fail(name + ": export_list.inc gives ordinal " + std::to_string(entry.ordinal) +
                       ", ordinals.txt " + std::to_string(ref->second));
        } else if (const auto found = dll.byName.find(name); found == dll.byName.end()) {
            std::string decorated;
            for (const auto& [exported, ordinal] : dll.byName)
                if (exported != name && Undecorated(exported) == name) decorated = exported;
            if (!decorated.empty()) {
                explained.insert(decorated);
                tally.Fail(name + ": exported decorated, as " + decorated);
            } else if (dll.addresses.count(ref->second) && !HasName(dll, ref->second)) {
                explainedOrdinals.insert(ref->second);
                tally.Fail(name + ": ordinal " + std::to_string(ref->second) + " is exported without the name");
            } else {
                tally.Fail(name + ": missing from the DLL");
            }
        } else if (found->second != ref->second) {
            tally.Fail(name + ": at ordinal " + std::to_string(found->second) + " in the DLL, ordinals.txt gives " +
                       std::to_string(ref->second));
        } else {
            tally.Check(dll.addresses.count(ref->second) != 0,
                        name + ": ordinal " + std::to_string(ref->second) + " holds no address");
        }
    }

    // The whole table: every export of ordinals.txt is built and listed.
    for (const auto& [name, ordinal] : reference)
        tally.Check(listedNames.count(name) != 0,
                    name + ": ordinal " + std::to_string(ordinal) + " of ordinals.txt is not in export_list.inc");

    // Nothing beyond the list: no other name, no ordinal-only slot.
    std::set<uint32_t> namedOrdinals;
    for (const auto& [name, ordinal] : dll.byName) {
        namedOrdinals.insert(ordinal);
        if (listedNames.count(name) || explained.count(name)) continue;
        tally.Fail(name + (IsDecorated(name) ? ": decorated export name, " : ": exported, ") +
                   "not in export_list.inc");
    }
    for (const auto& [ordinal, rva] : dll.addresses)
        if (!namedOrdinals.count(ordinal) && !explainedOrdinals.count(ordinal))
            tally.Fail("ordinal " + std::to_string(ordinal) + ": exported without a name");

    // Imports: system DLLs only (a runtime DLL such as libwinpthread-1.dll would have to ship beside it).
    for (const std::string& import : imports)
        tally.Check(IsSystemDll(import), dllPath + ": imports " + import + ", which is not a system DLL");

    std::printf("checks: %d passed, %d failed\n", tally.passed(), tally.failed());
    return tally.failed() == 0 ? 0 : kExitFailed;
}
