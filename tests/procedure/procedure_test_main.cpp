#include <gtest/gtest.h>

#include <QCoreApplication>

// The session tells some things through the event loop: an application
// object, no display.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
