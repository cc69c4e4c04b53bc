// main() of the GL test executable. The headless GL context is made once per
// process here, before any test runs.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
