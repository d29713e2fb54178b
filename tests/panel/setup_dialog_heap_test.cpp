// The setup dialog opened and closed over and over, modally over a main
// window as the Config button does it for days on end, leaves the heap where
// it was.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "panel/setup_dialog.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

// What the main heap has taken from the system: it grows when what is kept
// outgrows what was freed.
size_t HeapTaken() {
    const struct mallinfo2 info = mallinfo2();
    return info.arena + info.hblkhd;
}

// One showing: the dialog comes up, is drawn and is cancelled.
void OpenAndCancel(QWidget& mainWindow) {
    SetupDialog dialog({1, 9600, 0, 8, 2, 0}, 1, &mainWindow);
    QTimer::singleShot(0, &dialog, [&dialog] {
        // Drawn on the screen, where the style draws through its caches.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.repaint();
        Find<QPushButton>(&dialog, "cancelButton")->click();
    });
    dialog.exec();
}

TEST(SetupDialogHeap, AThousandDialogsLeaveTheHeapFlat) {
    QWidget window;
    window.resize(424, 506);
    window.show();
    // The first ones load fonts and fill the style's caches for good.
    for (int i = 0; i < 50; ++i) OpenAndCancel(window);
    const size_t before = HeapTaken();
    for (int i = 0; i < 1000; ++i) OpenAndCancel(window);
    const size_t after = HeapTaken();
    std::printf("heap after warm-up %zu bytes, after 1000 more dialogs %zu bytes\n", before, after);
    // A dialog that left only a bevel behind would add several megabytes.
    constexpr size_t kTolerance = 1024 * 1024;
    EXPECT_LE(after, before + kTolerance);
}

}  // namespace
