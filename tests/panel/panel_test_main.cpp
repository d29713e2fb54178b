#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "panel/guarded_application.h"

#include "panel/ui_fonts.h"
#include "vantiro_assets.h"

using namespace vantiro;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Procedures run from the window are filed in the user's audit trail:
    // the tests' own.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    GuardedApplication app(argc, argv);  // with its guard around every handler
    InitVantiroAssets();
    InstallFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
