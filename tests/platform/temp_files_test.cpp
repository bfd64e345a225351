// temp_files_test.cpp: GetTempPathA, GetTempFileNameA and the file calls, round trip.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32api.h"
#include "wendax_test.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
// These tests run the temporary-name calls and the file calls against real files in the temporary
// directory and check return values, positions, sizes and contents. The fixture looks up the
// directory once in SetUp, hands out names from it and deletes every recorded name in TearDown, so
// a test that obtains a name elsewhere has to record it itself. Small helpers turn a handle into a
// size or a position by moving the file pointer by zero. Since reads, writes and those helpers
// share one position per handle, the order of calls within a test matters. Cases where the
// platforms differ are compiled for one of them and skipped on the other.
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// A result of MAX_PATH or more is the size that would have been needed, not a length, so the
// buffer is not used then. That case and a failure both come back as an empty string.
std::string TempDir()
{
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

// Tests by opening for reading and closing again. It shares reading and writing so as not to be
// refused by other handles that allow it, but a file that cannot be opened for reading counts as
// absent.
bool Exists(const std::string& name)
{
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// The file's size through its own handle; the position moves to the end.
uint64_t SizeOf(HANDLE file)
{
    LONG high = 0;
    const DWORD low = SetFilePointer(file, 0, &high, FILE_END);
    // The high part goes through uint32_t first, so that a negative LONG is not sign-extended into
    // the upper bits. With high = 1 and low = 8 the result is 2^32 + 8.
    return uint64_t(uint32_t(high)) << 32 | low;
}

// Moving by zero from the current place reports the position without changing it. Without a high
// part the answer is limited to 32 bits.
DWORD Position(HANDLE file)
{
    return SetFilePointer(file, 0, nullptr, FILE_CURRENT);
}

// Values go 7, 38, 69 and on modulo 256, and repeat only after 256 bytes, so data read back from a
// slightly wrong offset does not match.
std::vector<uint8_t> Pattern(size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = uint8_t(i * 31 + 7);
    return data;
}

// Gives each test fresh names in the temporary directory and removes them afterwards.
class TempFilesTest : public WendaxTest {
protected:
    void SetUp() override
    {
        WendaxTest::SetUp();
        dir_ = TempDir();
        // A fatal failure in SetUp keeps the test body from running, so no test builds names on an
        // empty directory.
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override
    {
        // The results are ignored on purpose: many tests have already deleted the file, or never
        // created it.
        for (const std::string& name : names_) DeleteFileA(name.c_str());
        WendaxTest::TearDown();
    }

    // A name no file has yet.
    std::string FreshName()
    {
        char name[MAX_PATH];
        // Number 0 makes the call create the file in order to claim the name. It is deleted again
        // just below so that the test can create it itself, and the name is recorded first so that
        // cleanup covers whatever the test makes.
        if (GetTempFileNameA(dir_.c_str(), "WXT", 0, name) == 0) return std::string();
        names_.push_back(name);
        DeleteFileA(name);
        return name;
    }
    // A new file holding `content`.
    std::string FileWith(const std::string& content)
    {
        const std::string name = FreshName();
        // CREATE_NEW refuses an existing file, so the content is certain to go into a new one.
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) return std::string();
        DWORD written = 0;
        WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr);
        CloseHandle(file);
        // A short write also yields an empty name, so callers need only one check.
        return written == content.size() ? name : std::string();
    }
    // For names a test got straight from GetTempFileNameA, which TearDown would otherwise not know
    // about.
    void Remember(const std::string& name) { names_.push_back(name); }

    // Ends in a separator, as GetTempPathA returns it, so tests append file names directly.
    std::string dir_;

private:
    std::vector<std::string> names_;
};

TEST_F(TempFilesTest, TempPathEndsInASeparatorAndCountsWithoutTheNul)
{
    char buffer[MAX_PATH];
    // Filled with a non-zero byte so that the terminator strlen finds must have been written by
    // the call and not left over in the buffer.
    std::memset(buffer, 'x', sizeof buffer);
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, DWORD(MAX_PATH));
    EXPECT_EQ(std::strlen(buffer), size_t(length));
    EXPECT_EQ(buffer[length - 1], kSeparator);
}

TEST_F(TempFilesTest, TempPathGivesTheSizeNeededWhenTheBufferIsShort)
{
    // The return value has two meanings: the length without the NUL on success, the size with it
    // when the buffer is short. For a 5-character path, a buffer of 5 gets 6 back, and a buffer of
    // 6 gets 5.
    const DWORD length = DWORD(dir_.size());
    EXPECT_EQ(GetTempPathA(0, nullptr), length + 1) << "the size with the NUL";
    std::vector<char> shortBuffer(length, 'x');   // one too few for the NUL
    EXPECT_EQ(GetTempPathA(length, shortBuffer.data()), length + 1);
    std::vector<char> exact(length + 1, 'x');
    EXPECT_EQ(GetTempPathA(length + 1, exact.data()), length);
    EXPECT_EQ(std::string(exact.data()), dir_);
}

#if !defined(_WIN32)
// Sets TMPDIR for a scope and puts the former value back.
class TmpdirScope {
public:
    explicit TmpdirScope(const char* value)
    {
        // The text is copied into old_ before the variable is changed, because the pointer from
        // getenv may not stay valid after setenv.
        const char* old = std::getenv("TMPDIR");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        if (value) setenv("TMPDIR", value, 1);
        else unsetenv("TMPDIR");
    }
    ~TmpdirScope()
    {
        if (hadOld_) setenv("TMPDIR", old_.c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    // Keeps an unset variable apart from one set to an empty string, so that the destructor
    // restores exactly the state it found.
    bool hadOld_ = false;
    std::string old_;
};

// The path is already in the returned string when the scope ends and puts TMPDIR back, so the next
// call starts from the original environment.
std::string TempPathWith(const char* tmpdir)
{
    TmpdirScope scope(tmpdir);
    return TempDir();
}
#endif

TEST_F(TempFilesTest, TempPathTakesTmpdirOnlyWhenItIsAnAbsoluteDirectory)
{
#if !defined(_WIN32)
    std::string made = dir_ + "wxtmpdirXXXXXX";
    // mkdtemp replaces the six X characters in place, so the final name is known only after this
    // call.
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const std::string dir = made;
    EXPECT_EQ(TempPathWith(dir.c_str()), dir + "/") << "a '/' is added";
    EXPECT_EQ(TempPathWith((dir + "/").c_str()), dir + "/") << "and not doubled";
    EXPECT_EQ(TempPathWith((dir + "/missing").c_str()), "/tmp/");
    // The file is created under dir_, which was read in SetUp, so changes to TMPDIR do not affect
    // where it goes. An existing path that is not a directory falls back just as a missing one
    // does.
    EXPECT_EQ(TempPathWith(FileWith("not a directory").c_str()), "/tmp/");
    EXPECT_EQ(TempPathWith("relative/dir"), "/tmp/");
    EXPECT_EQ(TempPathWith(""), "/tmp/");
    EXPECT_EQ(TempPathWith(nullptr), "/tmp/");
    rmdir(made.c_str());
#else
    GTEST_SKIP() << "TMPDIR is the posix layer's source";
#endif
}

// The part of `name` between `head` and ".tmp" as a number, or -1 when the name does not have
// that shape (hex digits only, at most four).
long HexPart(const std::string& name, const std::string& head)
{
    // The 5 stands for at least one digit plus the four characters of ".tmp"; it also keeps the
    // subtraction below from wrapping around.
    if (name.size() < head.size() + 5 || name.compare(0, head.size(), head) != 0) return -1;
    const size_t tail = name.size() - 4;
    if (name.compare(tail, 4, ".tmp") != 0) return -1;
    const std::string digits = name.substr(head.size(), tail - head.size());
    if (digits.empty() || digits.size() > 4) return -1;
    // strtol alone would accept a sign, leading blanks or a 0x prefix, so each character is
    // checked before it is called. The digits "1A2B" give 6699.
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
    return std::strtol(digits.c_str(), nullptr, 16);
}

TEST_F(TempFilesTest, UniqueZeroPicksANumberAndCreatesAnEmptyFile)
{
    char first[MAX_PATH], second[MAX_PATH];
    const UINT a = GetTempFileNameA(dir_.c_str(), "IC", 0, first);
    // The same arguments again. The first file still exists, so the second call has to settle on
    // another number.
    const UINT b = GetTempFileNameA(dir_.c_str(), "IC", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    Remember(first);
    Remember(second);
    EXPECT_NE(a, b);
    EXPECT_NE(std::string(first), std::string(second));
    // The number returned and the digits in the name must agree, since a caller may rely on either
    // of them.
    EXPECT_EQ(HexPart(first, dir_ + "IC"), long(a)) << first;
    EXPECT_EQ(HexPart(second, dir_ + "IC"), long(b)) << second;
    EXPECT_LE(a, 0xFFFFu);

    HANDLE file = CreateFileA(first, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "the file was created";
    EXPECT_EQ(SizeOf(file), 0u);
    CloseHandle(file);
#if !defined(_WIN32)
    struct stat info;
    ASSERT_EQ(stat(first, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "only the owner reads a temporary file";
    EXPECT_EQ(std::strlen(first), dir_.size() + 2 + 4 + 4) << "exactly four digits";
#endif
}

// One call with a given number: the inputs, the number expected back and the file name expected
// after the directory.
struct NameCase {
    const char* prefix;
    UINT unique;
    UINT expectedNumber;
    const char* expectedFile;   // behind the directory
};

// With a unique number the name is only formed: up to three prefix characters, the low 16 bits
// of the number in hex, ".tmp".
TEST_F(TempFilesTest, UniqueNumberOnlyFormsTheName)
{
    // The rows cover a short prefix, one cut to three characters, an empty one, and a number above
    // 16 bits: 0x12345 keeps only 0x2345, both in the name and in the return value.
    const NameCase cases[] = {
        {"IC", 0x1234, 0x1234, "IC1234.tmp"},
        {"ABCDEF", 0x1234, 0x1234, "ABC1234.tmp"},
        {"", 0x5678, 0x5678, "5678.tmp"},
        {"IC", 0x12345, 0x2345, "IC2345.tmp"},
    };
    for (const NameCase& c : cases) {
        char name[MAX_PATH];
        EXPECT_EQ(GetTempFileNameA(dir_.c_str(), c.prefix, c.unique, name), c.expectedNumber) << c.expectedFile;
        EXPECT_EQ(std::string(name), dir_ + c.expectedFile);
        EXPECT_FALSE(Exists(name)) << "no file is made for a given number";
    }
}

TEST_F(TempFilesTest, NameDigitsAreFourUpperCaseHex)
{
#if !defined(_WIN32)
    char name[MAX_PATH];
    // A number below four digits is padded with zeros, so 0xAB becomes 00AB.
    EXPECT_EQ(GetTempFileNameA(dir_.c_str(), "IC", 0xAB, name), 0xABu);
    EXPECT_EQ(std::string(name), dir_ + "IC00AB.tmp");
#else
    GTEST_SKIP() << "the digits' form differs between Windows versions";
#endif
}

TEST_F(TempFilesTest, PathWithoutSeparatorGetsOne)
{
    // Drops the last character of dir_, which is the separator. The expected name is still built
    // from the full dir_, so the call has to put the separator back exactly once.
    const std::string bare = dir_.substr(0, dir_.size() - 1);
    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA(bare.c_str(), "IC", 0x1234, name), 0x1234u);
    EXPECT_EQ(std::string(name), dir_ + "IC1234.tmp");
}

// The container passes one buffer as directory and as result.
TEST_F(TempFilesTest, DirectoryAndResultMayShareTheBuffer)
{
    char buffer[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, buffer), 0u);
    EXPECT_EQ(GetTempFileNameA(buffer, "IC", 0x4321, buffer), 0x4321u);
    EXPECT_EQ(std::string(buffer), dir_ + "IC4321.tmp");

    // The buffer holds a file name after the first part, so the directory has to be fetched again
    // before it can serve as input.
    ASSERT_GT(GetTempPathA(MAX_PATH, buffer), 0u);
    const UINT number = GetTempFileNameA(buffer, "IC", 0, buffer);
    ASSERT_NE(number, 0u);
    Remember(buffer);
    EXPECT_EQ(HexPart(buffer, dir_ + "IC"), long(number)) << buffer;
    EXPECT_TRUE(Exists(buffer));
}

TEST_F(TempFilesTest, UnusableDirectoryGivesZero)
{
#if !defined(_WIN32)
    char name[MAX_PATH];
    // Marker text that must survive all three failing calls, showing that a failure leaves the
    // result buffer alone.
    std::strcpy(name, "unchanged");
    EXPECT_EQ(GetTempFileNameA((dir_ + "no-such-dir/").c_str(), "IC", 0, name), 0u);
    // 250 characters, a slash and the 10 of IC1234.tmp already make 261 before dir_ is added, more
    // than the 260 of MAX_PATH.
    const std::string longPath = dir_ + std::string(250, 'd') + "/";
    EXPECT_EQ(GetTempFileNameA(longPath.c_str(), "IC", 0x1234, name), 0u) << "the name would pass MAX_PATH";
    EXPECT_EQ(GetTempFileNameA(nullptr, "IC", 0x1234, name), 0u);
    EXPECT_STREQ(name, "unchanged");
#else
    GTEST_SKIP() << "Windows versions differ in the number they return on failure";
#endif
}

// With every other name taken, the search has to run around to the one that is free, and once
// that is taken too, the call fails.
TEST_F(TempFilesTest, SearchRetriesUntilAFreeNameAndFailsWhenNoneIs)
{
#if !defined(_WIN32)
    // A directory of its own, so that files from elsewhere cannot occupy names in the range and
    // the final rmdir can show that it is empty.
    std::string made = dir_ + "wxnamesXXXXXX";
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const std::string dir = made + "/";
    // Starts at 1, because 0 would ask the call to search for a number itself. A given number only
    // forms the name, so each file has to be created separately below.
    for (unsigned n = 1; n <= 0xFFFF; ++n) {
        if (n == 0x9C41) continue;
        char name[MAX_PATH];
        ASSERT_EQ(GetTempFileNameA(dir.c_str(), "Z", n, name), n);
        HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        CloseHandle(file);
    }
    char name[MAX_PATH];
    // The search creates the file it finds, which takes the last free name. That is why the same
    // call fails right after this.
    EXPECT_EQ(GetTempFileNameA(dir.c_str(), "Z", 0, name), 0x9C41u);
    EXPECT_EQ(std::string(name), dir + "Z9C41.tmp");
    EXPECT_EQ(GetTempFileNameA(dir.c_str(), "Z", 0, name), 0u) << "every name is taken";
    // This loop does not skip 0x9C41, as the successful search has created that file by now.
    for (unsigned n = 1; n <= 0xFFFF; ++n) {
        GetTempFileNameA(dir.c_str(), "Z", n, name);
        ASSERT_NE(DeleteFileA(name), 0) << name;
    }
    // rmdir succeeds only on an empty directory, so it also shows that the failed search left
    // nothing under another name.
    EXPECT_EQ(rmdir(made.c_str()), 0) << "no file was left behind";
#else
    GTEST_SKIP() << "65535 files take too long under Wine";
#endif
}

// One row of the disposition table: whether the file exists beforehand, whether the open succeeds,
// and the size found through the new handle.
struct DispositionCase {
    DWORD disposition;
    bool fileExists;
    bool opens;
    uint64_t sizeAfter;   // when it opens
    const char* what;
};

// An existing file holds "abc".
TEST_F(TempFilesTest, EachDispositionOpensCreatesOrTruncatesAsDocumented)
{
    const DispositionCase cases[] = {
        {CREATE_NEW, false, true, 0, "CREATE_NEW makes a file"},
        {CREATE_NEW, true, false, 0, "CREATE_NEW refuses an existing one"},
        {CREATE_ALWAYS, false, true, 0, "CREATE_ALWAYS makes a file"},
        {CREATE_ALWAYS, true, true, 0, "CREATE_ALWAYS empties an existing one"},
        {OPEN_EXISTING, false, false, 0, "OPEN_EXISTING needs the file"},
        {OPEN_EXISTING, true, true, 3, "OPEN_EXISTING keeps the content"},
        {OPEN_ALWAYS, false, true, 0, "OPEN_ALWAYS makes a file"},
        {OPEN_ALWAYS, true, true, 3, "OPEN_ALWAYS keeps the content"},
        {TRUNCATE_EXISTING, false, false, 0, "TRUNCATE_EXISTING needs the file"},
        {TRUNCATE_EXISTING, true, true, 0, "TRUNCATE_EXISTING empties it"},
    };
    for (const DispositionCase& c : cases) {
        const std::string name = c.fileExists ? FileWith("abc") : FreshName();
        ASSERT_FALSE(name.empty());
        HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  c.disposition, FILE_ATTRIBUTE_ARCHIVE, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.what;
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_EQ(SizeOf(file), c.sizeAfter) << c.what;
            EXPECT_NE(CloseHandle(file), 0);
        }
        // A file is there afterwards if it was there before or if the open succeeded. A refused
        // CREATE_NEW therefore leaves the old file in place, and a failed OPEN_EXISTING creates
        // none.
        EXPECT_EQ(Exists(name), c.fileExists || c.opens) << c.what;
    }
}

TEST_F(TempFilesTest, UnknownDispositionAndMissingNameFail)
{
    const std::string name = FreshName();
    // The valid dispositions are 1 to 5, so 0 and 77 lie on either side of them. Neither attempt
    // may leave a file behind.
    EXPECT_EQ(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, 0, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, 77, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Exists(name));
    // CREATE_ALWAYS creates the file but not the directories leading to it, so a missing parent
    // directory makes it fail.
    EXPECT_EQ(CreateFileA((dir_ + "no-such-dir" + kSeparator + "f.tmp").c_str(), GENERIC_WRITE, 0, nullptr,
                          CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA(dir_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE) << "a directory is no file";
}

TEST_F(TempFilesTest, WriteSeekReadRoundTrip)
{
    const std::string name = FreshName();
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::vector<uint8_t> data = Pattern(10000);
    DWORD count = 0;
    ASSERT_NE(WriteFile(file, data.data(), DWORD(data.size()), &count, nullptr), 0);
    EXPECT_EQ(count, 10000u);
    EXPECT_EQ(Position(file), 10000u);

    // Writing left the position at 10000, and reading uses the same position, so without this move
    // the read would return nothing.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    std::vector<uint8_t> back(10000);
    ASSERT_NE(ReadFile(file, back.data(), DWORD(back.size()), &count, nullptr), 0);
    EXPECT_EQ(count, 10000u);
    EXPECT_EQ(back, data);

    // A value the call must overwrite. End of file is reported as success with a count of 0, so a
    // caller has to look at the count and not just at the result.
    count = 99;
    EXPECT_NE(ReadFile(file, back.data(), 16, &count, nullptr), 0) << "reading at the end succeeds";
    EXPECT_EQ(count, 0u);

    EXPECT_EQ(SetFilePointer(file, 9990, nullptr, FILE_BEGIN), 9990u);
    std::vector<uint8_t> tail(100, 0xEE);
    ASSERT_NE(ReadFile(file, tail.data(), 100, &count, nullptr), 0);
    EXPECT_EQ(count, 10u) << "a read past the end is short";
    EXPECT_EQ(std::vector<uint8_t>(tail.begin(), tail.begin() + 10),
              std::vector<uint8_t>(data.begin() + 9990, data.end()));
    EXPECT_EQ(tail[10], 0xEE) << "nothing past the count is written";

    // The short read ended at 10000, so 5 back gives 9995. The next move counts from the end
    // instead, 10000 - 1 = 9999, and leaves exactly one byte to read.
    EXPECT_EQ(SetFilePointer(file, -5, nullptr, FILE_CURRENT), 9995u);
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_END), 9999u);
    uint8_t last = 0;
    ASSERT_NE(ReadFile(file, &last, 1, &count, nullptr), 0);
    EXPECT_EQ(last, data[9999]);
    EXPECT_EQ(SetFilePointer(file, 100, nullptr, FILE_BEGIN), 100u);
    // 100 - 200 would be -100. The move is refused as a whole and not clamped to the start of the
    // file.
    EXPECT_EQ(SetFilePointer(file, -200, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER)
        << "no position before the start";
    EXPECT_EQ(Position(file), 100u) << "and the position stays";
    EXPECT_NE(CloseHandle(file), 0);
}

TEST_F(TempFilesTest, GapsReadAsZeroAndSetEndOfFileCutsOrExtends)
{
    const std::string name = FreshName();
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const uint8_t mark = 0x7E;
    DWORD count = 0;
    // Seeking alone does not make the file longer. The single byte written next does, giving 1001
    // bytes of which the first 1000 are the gap.
    EXPECT_EQ(SetFilePointer(file, 1000, nullptr, FILE_BEGIN), 1000u) << "seeking past the end is allowed";
    ASSERT_NE(WriteFile(file, &mark, 1, &count, nullptr), 0);
    EXPECT_EQ(SizeOf(file), 1001u);
    std::vector<uint8_t> back(1001, 0xFF);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    ASSERT_NE(ReadFile(file, back.data(), 1001, &count, nullptr), 0);
    ASSERT_EQ(count, 1001u);
    std::vector<uint8_t> expected(1001, 0);   // the gap reads as zero
    expected[1000] = mark;
    EXPECT_EQ(back, expected);

    // SetEndOfFile cuts at the current position, so the seek chooses the new length. Cutting at 40
    // drops the mark at 1000, and extending to 300 must bring back zeros, not old data.
    EXPECT_EQ(SetFilePointer(file, 40, nullptr, FILE_BEGIN), 40u);
    EXPECT_NE(SetEndOfFile(file), 0);
    EXPECT_EQ(SizeOf(file), 40u);
    EXPECT_EQ(SetFilePointer(file, 300, nullptr, FILE_BEGIN), 300u);
    EXPECT_NE(SetEndOfFile(file), 0);
    EXPECT_EQ(SizeOf(file), 300u);
    // SizeOf leaves the position at the end, so the file has to be rewound before it is read.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    ASSERT_NE(ReadFile(file, back.data(), 1001, &count, nullptr), 0);
    EXPECT_EQ(count, 300u);
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 300), std::vector<uint8_t>(300, 0));
    EXPECT_NE(CloseHandle(file), 0);
}

TEST_F(TempFilesTest, AccessRightsLimitWhatAHandleDoes)
{
    const std::string name = FileWith("0123456789");
    ASSERT_FALSE(name.empty());
    char buffer[4] = {};
    // Not zero, so the checks below show that a refused write or read sets the count to 0 itself.
    DWORD count = 77;

    HANDLE reader = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteFile(reader, "zz", 2, &count, nullptr), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(SetEndOfFile(reader), 0);
    // Reading from the start still gives 0123, so the refused write and the refused SetEndOfFile
    // neither changed the content nor moved the position.
    ASSERT_NE(ReadFile(reader, buffer, 4, &count, nullptr), 0);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    CloseHandle(reader);

    // Opened only after the reader is closed. A share mode of 0 would conflict with another open
    // handle on Windows.
    HANDLE writer = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    count = 77;
    EXPECT_EQ(ReadFile(writer, buffer, 4, &count, nullptr), 0);
    EXPECT_EQ(count, 0u);
    CloseHandle(writer);

#if !defined(_WIN32)
    // Windows documents this; Wine does not enforce it.
    EXPECT_EQ(CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE) << "truncating needs write access";
#endif
}

TEST_F(TempFilesTest, DeleteOnCloseRemovesTheFileAtClose)
{
    const std::string name = FreshName();
    // The flag ties the file's life to this handle: it can be written and measured as usual, and
    // CloseHandle removes it without a call to DeleteFileA.
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD count = 0;
    EXPECT_NE(WriteFile(file, "data", 4, &count, nullptr), 0);
    EXPECT_EQ(SizeOf(file), 4u);
    EXPECT_NE(CloseHandle(file), 0);
    EXPECT_FALSE(Exists(name));
}

TEST_F(TempFilesTest, DeleteFileRemovesOnceThenFails)
{
    const std::string name = FileWith("x");
    ASSERT_FALSE(name.empty());
    EXPECT_NE(DeleteFileA(name.c_str()), 0);
    EXPECT_FALSE(Exists(name));
    // The second call finds no file and must report failure, so deleting is not silently
    // repeatable.
    EXPECT_EQ(DeleteFileA(name.c_str()), 0);
}

// A sparse file: a position past 4 GiB costs no disk space.
TEST_F(TempFilesTest, PositionsPast4GiBTravelThroughTheHighPart)
{
    const std::string name = FreshName();
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD count = 0;

    EXPECT_EQ(SetFilePointer(file, LONG(0x80000000u), nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER)
        << "without the high part the distance is signed: -2^31";
    EXPECT_EQ(SetFilePointer(file, 0x7FFFFFFF, nullptr, FILE_BEGIN), 0x7FFFFFFFu);
    EXPECT_EQ(SetFilePointer(file, 1, nullptr, FILE_CURRENT), 0x80000000u) << "2 GiB still fits 32 bits";
    // Puts a mark at exactly 2^31, which is read back further down through the form with a high
    // part.
    ASSERT_NE(WriteFile(file, "m", 1, &count, nullptr), 0);

    LONG high = 1;
    EXPECT_EQ(SetFilePointer(file, 5, &high, FILE_BEGIN), 5u);   // 2^32 + 5
    EXPECT_EQ(high, 1);
    ASSERT_NE(WriteFile(file, "xyz", 3, &count, nullptr), 0);
    EXPECT_EQ(count, 3u);

    // The high part is both input and output, so it has to be set before each call: 0 here for a
    // distance of zero. The position is 2^32 + 5 plus the 3 bytes written, which comes back as low
    // 8 and high 1.
    high = 0;
    EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_CURRENT), 8u);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(SizeOf(file), (uint64_t(1) << 32) + 8);

    high = -1;   // with the low part: -3 as one 64-bit distance
    // The file is 2^32 + 8 bytes long, so 3 back from the end is 2^32 + 5, where xyz begins.
    EXPECT_EQ(SetFilePointer(file, -3, &high, FILE_END), 5u);
    EXPECT_EQ(high, 1);
    char back[3] = {};
    ASSERT_NE(ReadFile(file, back, 3, &count, nullptr), 0);
    EXPECT_EQ(std::string(back, 3), "xyz");

    high = 0;
    EXPECT_EQ(SetFilePointer(file, LONG(0x80000000u), &high, FILE_BEGIN), 0x80000000u);
    EXPECT_EQ(high, 0) << "with the high part, the low part is unsigned";
    char twoGiB[2] = {};
    ASSERT_NE(ReadFile(file, twoGiB, 2, &count, nullptr), 0);
    // The second byte comes from the gap behind the mark and reads as zero. The explicit length 2
    // keeps that zero in the expected string, which would otherwise stop at the NUL.
    EXPECT_EQ(std::string(twoGiB, 2), std::string("m\0", 2));

    // Cuts the file to nothing before it is closed, so a file of more than 4 GiB in nominal size
    // is not left until cleanup.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_NE(SetEndOfFile(file), 0);
    EXPECT_EQ(SizeOf(file), 0u);
    EXPECT_NE(CloseHandle(file), 0);
}

// Windows documents that without the high part a position past 32 bits fails; the posix layer
// also keeps the position then.
TEST_F(TempFilesTest, PositionPast4GiBWithoutTheHighPartFailsAndStays)
{
#if !defined(_WIN32)
    const std::string name = FreshName();
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LONG high = 1;
    // High 1 and low 0 mean 2^32, so the returned low part is 0 even though the position is far
    // into the file.
    ASSERT_EQ(SetFilePointer(file, 0, &high, FILE_BEGIN), 0u);
    ASSERT_NE(SetEndOfFile(file), 0);   // 4 GiB long, sparse
    EXPECT_EQ(SetFilePointer(file, 10, nullptr, FILE_BEGIN), 10u);
    // The end is at 2^32, which needs a 33rd bit. With no high part to carry it, the move must
    // fail and leave the position at 10.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(Position(file), 10u) << "the failed move left the position";
    // 2^32 - 1 is the largest position that fits. It has the same bits as
    // INVALID_SET_FILE_POINTER, so the return value alone cannot tell this success from a failure.
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_END), 0xFFFFFFFFu) << "2^32 - 1 fits";
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, 3), INVALID_SET_FILE_POINTER) << "no such method";
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_NE(SetEndOfFile(file), 0);
    EXPECT_NE(CloseHandle(file), 0);
#else
    GTEST_SKIP() << "Wine moves the position and returns its low part";
#endif
}

// Only the posix layer can be handed a handle that is not live: on Windows it may be reused.
TEST_F(TempFilesTest, StaleAndForeignHandlesFailInsteadOfCrashing)
{
#if WX_HAVE_SOFTGDI
    const std::string name = FreshName();
    HANDLE closed = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(closed, INVALID_HANDLE_VALUE);
    ASSERT_NE(CloseHandle(closed), 0);
    int onStack = 0;
    HGLOBAL block = GlobalAlloc(GHND, 64);
    ASSERT_NE(block, nullptr);
    // Five kinds of bad handle: one already closed, the address of a local variable, a live block
    // from GlobalAlloc, null, and the invalid value itself. Each call has to recognise them
    // without treating the memory behind them as a file.
    const HANDLE bad[] = {closed, &onStack, block, nullptr, INVALID_HANDLE_VALUE};
    for (HANDLE handle : bad) {
        char buffer[4] = {};
        // Set again before each call, so that every zero count is known to come from the call just
        // made.
        DWORD count = 77;
        EXPECT_EQ(ReadFile(handle, buffer, 4, &count, nullptr), 0);
        EXPECT_EQ(count, 0u);
        count = 77;
        EXPECT_EQ(WriteFile(handle, buffer, 4, &count, nullptr), 0);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(SetFilePointer(handle, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
        EXPECT_EQ(SetEndOfFile(handle), 0);
        EXPECT_EQ(CloseHandle(handle), 0);
    }
    EXPECT_EQ(onStack, 0);
    // GlobalFree returns null on success, so the block must still be a valid one after CloseHandle
    // was tried on it.
    EXPECT_EQ(GlobalFree(block), nullptr) << "the global block was not touched";
#else
    GTEST_SKIP() << "Windows handles are reused";
#endif
}

}  // namespace
