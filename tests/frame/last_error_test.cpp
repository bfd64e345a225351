// last_error_test.cpp: the error code as a host reads it.
#include "wendax_test.h"

namespace {

class LastErrorTest : public WendaxTest {};

TEST_F(LastErrorTest, ResettingExportClearsAnEarlierCode)
{
    EXPECT_EQ(CloneDib(nullptr), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(GetWXErrorCode(), -4) << "reading the code does not change it";

    TestDib dib(24, 2, 2);
    ResultDib copy(CloneDib(dib.dib()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(GetWXErrorCode(), 0);
}

}  // namespace
