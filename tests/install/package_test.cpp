// The Debian package as built by CPack: every file a desktop and a user need
// is in it, its version is the project's, and its dependencies name the
// shared libraries the programs really link and the fonts the panel draws
// with.
#include <gtest/gtest.h>

#include <QFile>
#include <ostream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

const QString kDeb = QStringLiteral(VANTIRO_DEB_PATH);
const QString kAppId = QStringLiteral(VANTIRO_APP_ID);

// One row of the package's file list that must be there.
struct PackagedFile {
    std::string name;
    QString path;  // as dpkg-deb -c lists it
};

void PrintTo(const PackagedFile& f, std::ostream* os) {
    *os << f.path.toStdString();
}

std::vector<PackagedFile> ExpectedFiles() {
    std::vector<PackagedFile> files = {
        {"panel", "./usr/bin/vantiro"},
        {"simulator", "./usr/bin/vantiro-sim"},
        {"desktop_entry", "./usr/share/applications/" + kAppId + ".desktop"},
        {"metainfo", "./usr/share/metainfo/" + kAppId + ".metainfo.xml"},
        {"panel_manual", "./usr/share/man/man1/vantiro.1.gz"},
        {"simulator_manual", "./usr/share/man/man1/vantiro-sim.1.gz"},
        {"programs_folder", "./usr/share/vantiro/simulator.txt"},
        {"copyright", "./usr/share/doc/vantiro/copyright"},
        {"changelog", "./usr/share/doc/vantiro/changelog.gz"},
    };
    for (int size : {16, 32, 48, 64, 128, 256})
        files.push_back(
            {"icon_" + std::to_string(size),
             QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)});
    return files;
}

// dpkg-deb -c: one line a file, the path last.
const QStringList& PackagePaths() {
    static const QStringList paths = [] {
        QStringList list;
        const ToolResult r = RunTool("dpkg-deb", {"-c", kDeb});
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
            list << line.section(' ', -1);
        return list;
    }();
    return paths;
}

QString Field(const QString& name) {
    return RunTool("dpkg-deb", {"-f", kDeb, name}).out.trimmed();
}

class PackageContents : public ::testing::TestWithParam<PackagedFile> {};

TEST_P(PackageContents, HoldsTheFile) {
    ASSERT_TRUE(QFile::exists(kDeb)) << qPrintable(kDeb) << " not built";
    EXPECT_TRUE(PackagePaths().contains(GetParam().path)) << qPrintable(PackagePaths().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Everything, PackageContents, ::testing::ValuesIn(ExpectedFiles()),
                         [](const auto& info) { return info.param.name; });

TEST(PackageControl, VersionIsTheProjectsAndDependenciesCoverLibrariesAndFonts) {
    ASSERT_TRUE(QFile::exists(kDeb)) << qPrintable(kDeb) << " not built";
    EXPECT_EQ(Field("Package"), "vantiro");
    EXPECT_EQ(Field("Version"), QStringLiteral(VANTIRO_VERSION));
    const QString depends = Field("Depends");
    // From dpkg-shlibdeps: what the two programs link. The serial port is
    // opened by the program itself, so Qt's serial port library is not among them.
    for (const char* library : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6",
                                "libqt6widgets6", "libqt6network6", "libqt6svg6"})
        EXPECT_TRUE(depends.contains(QLatin1String(library) + " (>="))
            << library << " in " << qPrintable(depends);
    // The rows' fixed-pitch and Latin faces, and the Chinese one.
    for (const char* font : {"fonts-liberation", "fonts-wqy-microhei"})
        EXPECT_TRUE(depends.contains(QLatin1String(font))) << font << " in " << qPrintable(depends);
}

// lintian's errors are what Debian would refuse; its warnings are weighed by
// hand (scripts/package.sh prints them).
TEST(PackageControl, LintianFindsNoErrors) {
    ASSERT_TRUE(QFile::exists(kDeb)) << qPrintable(kDeb) << " not built";
    const ToolResult r =
        RunTool("lintian", {"--fail-on", "error", "--tag-display-limit", "0", kDeb});
    EXPECT_EQ(r.exitCode, 0) << ::testing::PrintToString(r);
}

}  // namespace
