#include <gtest/gtest.h>

#include <QCoreApplication>

// The session reports some things once the call that found them is over,
// through the event loop: the tests need an application object, not a display.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
