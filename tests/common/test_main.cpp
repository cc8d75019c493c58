// Test entry: a Qt application on the offscreen platform, then GoogleTest.
#include <gtest/gtest.h>

#include "platform/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::Application().Initialize(argc, argv, true);
    const int result = RUN_ALL_TESTS();
    platform::Application().Finalize();
    return result;
}
