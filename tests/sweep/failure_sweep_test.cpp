// failure_sweep_test.cpp: every call of the export table under every failure the posix layer can
// inject: the 1st, 2nd, ... allocation, file read or write, and call of each GDI function, until
// the call runs clean. Each failure must give the call's failure result with its code (-1 for an
// allocation, -11 for a file, a nonzero code for GDI) or a documented success, and leave no block,
// GDI object or device context behind.
#include "export_calls.h"
#include "platform/win32api.h"
#include "wendax_test.h"

#include <cstring>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace {

#if WX_HAVE_SOFTGDI

enum class Kind { Alloc, FileIo, FileCreate, Gdi };

struct Fault {
    Kind kind;
    const char* gdiCall;   // for Kind::Gdi
    std::string Name() const
    {
        switch (kind) {
        case Kind::Alloc: return "allocation";
        case Kind::FileIo: return "file read or write";
        case Kind::FileCreate: return "file creation";
        case Kind::Gdi: break;
        }
        return gdiCall;
    }
};

// Every GDI call of the software GDI that can fail, but for DeleteDC and DeleteObject: what a
// failed deletion keeps alive, no caller can free.
constexpr const char* kGdiCalls[] = {
    "BitBlt", "CreateCompatibleDC", "CreateDIBSection", "CreateHalftonePalette", "CreatePalette",
    "CreateSolidBrush", "Escape", "FillRect", "GdiFlush", "GetClipBox",
    "GetDeviceCaps", "GetPaletteEntries", "GetPixel", "GetViewportOrgEx", "GetWindowOrgEx", "PatBlt",
    "RealizePalette", "SelectObject", "SelectPalette", "SetDIBitsToDevice", "SetPixel", "SetViewportOrgEx",
    "SetWindowOrgEx", "StretchDIBits",
};

// Arms the nth failure of one kind just before the export call and reads what it left just after.
class ArmedWindow : public CallWindow {
public:
    ArmedWindow(const Fault& fault, int n) : fault_(fault), n_(n) {}
    void Open() override
    {
        // A few exports leave the code of the call before them standing; start each step from 0.
        GetImageSizes(nullptr, nullptr, nullptr);
        switch (fault_.kind) {
        case Kind::Alloc: softgdi::FailNthAlloc(n_); break;
        case Kind::FileIo: softgdi::FailNthFileIo(n_); break;
        case Kind::FileCreate: softgdi::FailNthFileCreate(n_); break;
        case Kind::Gdi: softgdi::FailNthGdiCall(fault_.gdiCall, n_); break;
        }
    }
    void Close() override
    {
        code = GetWXErrorCode();
        pending = softgdi::FaultPending();
        softgdi::FailNthAlloc(0);
        softgdi::FailNthFileIo(0);
        softgdi::FailNthFileCreate(0);
        softgdi::FailNthGdiCall(nullptr, 0);
    }
    int code = 0;
    bool pending = false;

private:
    Fault fault_;
    int n_;
};

// The sweep's own temporary directory, so that swap files of other programs running at the same
// time are not counted: made once, TMPDIR pointed at it, removed at exit.
class PrivateTempDir : public testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/wendax-sweep-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        path_ = pattern;
        setenv("TMPDIR", path_.c_str(), 1);
    }
    void TearDown() override
    {
        if (!path_.empty()) rmdir(path_.c_str());
    }

private:
    std::string path_;
};
const testing::Environment* const kPrivateTempDir = testing::AddGlobalTestEnvironment(new PrivateTempDir);

// The containers' swap files ("IC" and a number) in the temporary directory.
int SwapFiles()
{
    char directory[MAX_PATH + 1] = {};
    if (GetTempPathA(sizeof directory, directory) == 0) return -1;
    int count = 0;
    if (DIR* listing = opendir(directory)) {
        while (const dirent* entry = readdir(listing)) count += std::strncmp(entry->d_name, "IC", 2) == 0;
        closedir(listing);
    }
    return count;
}

std::vector<Fault> AllFaults()
{
    std::vector<Fault> faults{{Kind::Alloc, nullptr}, {Kind::FileIo, nullptr}, {Kind::FileCreate, nullptr}};
    for (const char* call : kGdiCalls) faults.push_back({Kind::Gdi, call});
    return faults;
}

// The table holds calls that succeed: a failure under a fault then means the fault.
TEST_F(WendaxTest, EveryCallOfTheTableSucceedsWithoutFaults)
{
    for (const ExportCall& call : ExportCalls()) {
        struct CodeWindow : CallWindow {
            void Close() override { code = GetWXErrorCode(); }
            int code = 0;
        } window;
        const CallResult result = call.run(window);
        EXPECT_TRUE(result.succeeded) << call.name << ": code " << window.code;
        EXPECT_EQ(window.code, 0) << call.name;
    }
}

class FailureSweepTest : public WendaxTest, public testing::WithParamInterface<size_t> {};

TEST_P(FailureSweepTest, EveryFailureGivesItsCodeAndLeavesNothing)
{
    const ExportCall& call = ExportCalls()[GetParam()];
    SCOPED_TRACE(call.name);
    for (const Fault& fault : AllFaults()) {
        for (int n = 1;; n = n < call.exhaustiveFailures ? n + 1 : n + n / 4) {
            ASSERT_LT(n, 1000000) << fault.Name() << ": no end to the failure points";
            const long blocks = softgdi::LiveGlobalBlocks(), objects = softgdi::LiveGdiObjects(),
                       dcs = softgdi::LiveDeviceContexts(), files = softgdi::LiveFileHandles();
            const int swapFiles = SwapFiles();
            ArmedWindow window(fault, n);
            const CallResult result = call.run(window);
            const std::string step = fault.Name() + " " + std::to_string(n);
            EXPECT_EQ(softgdi::LiveGlobalBlocks(), blocks) << step << ": global blocks left behind";
            EXPECT_EQ(softgdi::LiveGdiObjects(), objects) << step << ": GDI objects left behind";
            EXPECT_EQ(softgdi::LiveDeviceContexts(), dcs) << step << ": device contexts left behind";
            EXPECT_EQ(softgdi::LiveFileHandles(), files) << step << ": file handles left open";
            EXPECT_EQ(SwapFiles(), swapFiles) << step << ": temporary files left behind";
            if (window.pending) {   // the call made fewer than n such operations: it ran clean
                EXPECT_TRUE(result.succeeded) << step << ": fails without a failure";
                EXPECT_EQ(window.code, 0) << step;
                break;
            }
            if (result.succeeded) {
                // A failure the call could do without (a palette it draws without, a flush), or a
                // documented success that carries the failed step's code.
                if (window.code != 0) {
                    EXPECT_TRUE(call.successMayCarryCode) << step << ": success with code " << window.code;
                }
                continue;
            }
            switch (fault.kind) {
            case Kind::Alloc: EXPECT_EQ(window.code, -1) << step; break;
            case Kind::FileIo: EXPECT_EQ(window.code, -11) << step; break;
            case Kind::FileCreate: EXPECT_EQ(window.code, -13) << step; break;
            case Kind::Gdi: EXPECT_NE(window.code, 0) << step << ": a failure without a code"; break;
            }
        }
    }
}

std::string CaseName(const testing::TestParamInfo<size_t>& info)
{
    std::string name = ExportCalls()[info.param].name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Calls, FailureSweepTest, testing::Range(size_t(0), ExportCalls().size()), CaseName);

#else

TEST(FailureSweepTest, NeedsThePosixFaultInjection)
{
    GTEST_SKIP() << "fault injection is posix-only";
}

#endif

}  // namespace
