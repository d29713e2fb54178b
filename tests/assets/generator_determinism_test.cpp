#include "art_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pictures compiled into the program were drawn at build time; drawing
// them again must give the same bytes, or builds of one source would differ.
TEST(GeneratorTest, SecondRunWritesTheSameBytesAsTheBuild) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess artgen;
    artgen.start(QStringLiteral(VANTIRO_ARTGEN), {out.path()});
    ASSERT_TRUE(artgen.waitForFinished(60000)) << qPrintable(artgen.errorString());
    ASSERT_EQ(artgen.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(artgen.exitCode(), 0) << artgen.readAllStandardError().toStdString();

    QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    QStringList expected = AllArtNames();
    expected.sort();
    EXPECT_EQ(written, expected);
    for (const QString& name : AllArtNames()) {
        const QByteArray built = ReadAll(ResourcePath(name));
        ASSERT_FALSE(built.isEmpty()) << qPrintable(name);
        EXPECT_TRUE(ReadAll(QDir(out.path()).filePath(name)) == built) << qPrintable(name);
    }
}

}  // namespace
