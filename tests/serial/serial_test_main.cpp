// The component's notifiers need an event dispatcher: the tests run inside a
// QCoreApplication, and run its event loop only where they say so.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
