// replay_test.cpp: every checked-in input of fuzz/corpus/<family>/ (the *.seed files) run once
// through its family's table with the fuzz targets' checks, so that `make test` keeps them
// passing without clang. `--write-seeds DIR` writes the seeds (fuzz/seeds.cpp) into DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_driver.h"
#include "seeds.h"

namespace {

struct Family {
    const char* name;
    const std::vector<fuzz::Row>& (*rows)();
};

constexpr Family kFamilies[] = {
    {"dib", fuzz::DibRows},
    {"effects", fuzz::EffectRows},
    {"output", fuzz::OutputRows},
    {"container", fuzz::ContainerRows},
};

struct Input {
    const Family* family;
    std::filesystem::path path;
};

std::vector<Input> CheckedInInputs()
{
    std::vector<Input> inputs;
    for (const Family& family : kFamilies) {
        const std::filesystem::path dir = std::filesystem::path(WX_FUZZ_CORPUS) / family.name;
        std::vector<std::filesystem::path> paths;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir, error))
            if (entry.path().extension() == ".seed") paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths) inputs.push_back({&family, path});
    }
    return inputs;
}

std::vector<std::string>& Findings()
{
    static std::vector<std::string> findings;
    return findings;
}

class ReplayTest : public testing::TestWithParam<Input> {};

TEST_P(ReplayTest, RunsCleanUnderEveryCheck)
{
    const Input& input = GetParam();
    std::ifstream file(input.path, std::ios::binary);
    ASSERT_TRUE(file) << input.path;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Findings().clear();
    fuzz::SetReporter([](const std::string& message) { Findings().push_back(message); });
    const int taken = fuzz::RunInput(input.family->rows(), bytes.data(), bytes.size());
    fuzz::SetReporter(nullptr);
    EXPECT_EQ(taken, 0) << input.path.filename() << ": describes no call a caller could make";
    for (const std::string& finding : Findings()) ADD_FAILURE() << input.path.filename() << ": " << finding;
}

// Every checked-in input names its row by selector, so that adding rows never moves it.
TEST(ReplaySeeds, EverySeedSelectsARowByName)
{
    for (const Input& input : CheckedInInputs()) {
        std::ifstream file(input.path, std::ios::binary);
        uint8_t selector[2] = {};
        file.read(reinterpret_cast<char*>(selector), 2);
        const uint16_t value = uint16_t(selector[0] | selector[1] << 8);
        const auto& rows = input.family->rows();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const fuzz::Row& row) { return fuzz::Selector(row.name) == value; }))
            << input.path;
    }
}

std::string CaseName(const testing::TestParamInfo<Input>& info)
{
    std::string name = std::string(info.param.family->name) + "_" + info.param.path.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(CheckedIn, ReplayTest, testing::ValuesIn(CheckedInInputs()), CaseName);

// No two rows of a table share a selector.
TEST(ReplaySeeds, SelectorsAreUniqueInEachTable)
{
    for (const Family& family : kFamilies) {
        std::vector<uint16_t> selectors;
        for (const fuzz::Row& row : family.rows()) selectors.push_back(fuzz::Selector(row.name));
        std::sort(selectors.begin(), selectors.end());
        EXPECT_EQ(std::adjacent_find(selectors.begin(), selectors.end()), selectors.end()) << family.name;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) return fuzz::WriteSeeds(argv[2]) ? 0 : 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
