#include <gtest/gtest.h>

#include "app/vantiro_application.h"

#include "settings/ui_fonts.h"
#include "vantiro_assets.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VantiroApplication app(argc, argv);  // with its guard around every handler
    InitVantiroAssets();
    InstallFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
