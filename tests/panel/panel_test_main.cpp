#include <gtest/gtest.h>

#include <QApplication>

#include "panel/panel_fonts.h"
#include "vantiro_assets.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitVantiroAssets();
    InstallFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
