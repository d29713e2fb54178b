/*
 * Runs the linked tests after InitVantiroAssets, returning nonzero on failure.
 */
#include "vantiro_assets.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    InitVantiroAssets();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
