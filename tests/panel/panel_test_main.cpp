#include <gtest/gtest.h>

#include "panel/guarded_application.h"

#include "panel/ui_fonts.h"
#include "vantiro_assets.h"

using namespace vantiro;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);  // with its guard around every handler
    InitVantiroAssets();
    InstallFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
