// The files `cmake --install` puts on a system, installed under a temporary
// DESTDIR: the desktop entry and the AppStream metadata pass their
// validators, every icon and manual page is there and sound, and the names
// that tie the program, its desktop entry, its metadata and its icon together
// agree.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <memory>
#include <string>

#include "tool_run.h"

namespace {

const QString kAppId = QStringLiteral(VANTIRO_APP_ID);

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the desktop takes from the metadata to tie it to the rest.
struct Metainfo {
    QString id;
    QString launchable;
    QStringList binaries;
    int screenshots = 0;
    bool contentRating = false;
    bool wellFormed = false;
};

Metainfo ReadMetainfo(const QString& text) {
    Metainfo m;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        if (name == u"id")
            m.id = xml.readElementText();
        else if (name == u"launchable")
            m.launchable = xml.readElementText();
        else if (name == u"binary")
            m.binaries << xml.readElementText();
        else if (name == u"screenshot")
            ++m.screenshots;
        else if (name == u"content_rating")
            m.contentRating = true;
    }
    m.wellFormed = !xml.hasError();
    return m;
}

// One installation for the whole suite: installing is the slow part.
class InstalledTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = std::make_unique<QTemporaryDir>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", root_->path());
        install_ = RunTool(QStringLiteral(CMAKE_COMMAND),
                           {"--install", VANTIRO_BUILD_DIR, "--prefix", "/usr"}, env);
    }
    static void TearDownTestSuite() { root_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(root_->isValid());
        ASSERT_EQ(install_.exitCode, 0) << ::testing::PrintToString(install_);
    }

    // A path under the installed /usr.
    static QString Usr(const QString& relative) {
        return root_->path() + QStringLiteral("/usr/") + relative;
    }
    static QString DesktopFile() { return Usr("share/applications/" + kAppId + ".desktop"); }
    static QString MetainfoFile() { return Usr("share/metainfo/" + kAppId + ".metainfo.xml"); }

    static std::unique_ptr<QTemporaryDir> root_;
    static ToolResult install_;
};

std::unique_ptr<QTemporaryDir> InstalledTree::root_;
ToolResult InstalledTree::install_;

TEST_F(InstalledTree, DesktopEntryPassesDesktopFileValidate) {
    ASSERT_TRUE(QFile::exists(DesktopFile())) << qPrintable(DesktopFile());
    const ToolResult r = RunTool("desktop-file-validate", {DesktopFile()});
    EXPECT_EQ(r.exitCode, 0) << ::testing::PrintToString(r);
    EXPECT_EQ(r.out + r.err, QString()) << "hints count as faults";
}

// validate-tree also checks what the metadata points at in the tree: the
// launchable's desktop entry and its icon.
TEST_F(InstalledTree, MetadataPassesAppstreamValidationAloneAndInTheTree) {
    ASSERT_TRUE(QFile::exists(MetainfoFile())) << qPrintable(MetainfoFile());
    const ToolResult alone = RunTool("appstreamcli", {"validate", "--no-net", MetainfoFile()});
    EXPECT_EQ(alone.exitCode, 0) << ::testing::PrintToString(alone);
    const ToolResult tree = RunTool("appstreamcli", {"validate-tree", "--no-net", root_->path()});
    EXPECT_EQ(tree.exitCode, 0) << ::testing::PrintToString(tree);
}

// The desktop finds the icon and groups the window by these names; a name
// that differs in one place breaks the link silently.
TEST_F(InstalledTree, DesktopEntryMetadataIconAndProgramNameOneAnother) {
    const QString entry = ReadText(DesktopFile());
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_EQ(DesktopEntryValue(entry, "Name"), "Vantiro");
    EXPECT_EQ(DesktopEntryValue(entry, "Icon"), kAppId);
    EXPECT_EQ(DesktopEntryValue(entry, "StartupWMClass"), QStringLiteral(VANTIRO_WM_CLASS));
    EXPECT_EQ(DesktopEntryValue(entry, "Terminal"), "false");
    const QString exec = DesktopEntryValue(entry, "Exec");
    EXPECT_TRUE(QFileInfo(Usr("bin/" + exec.section(' ', 0, 0))).isExecutable())
        << qPrintable(exec);

    const Metainfo metainfo = ReadMetainfo(ReadText(MetainfoFile()));
    ASSERT_TRUE(metainfo.wellFormed);
    EXPECT_EQ(metainfo.id, kAppId);
    EXPECT_EQ(metainfo.launchable, kAppId + ".desktop");
    EXPECT_EQ(metainfo.binaries, QStringList({"vantiro", "vantiro-sim"}));
    for (const QString& binary : metainfo.binaries)
        EXPECT_TRUE(QFileInfo(Usr("bin/" + binary)).isExecutable()) << qPrintable(binary);
    EXPECT_EQ(metainfo.screenshots, 1);
    EXPECT_TRUE(metainfo.contentRating);
}

// The desktop's menu offers the demo as an action of the program's entry:
// the program itself, with --demo.
TEST_F(InstalledTree, DesktopEntryOffersTheDemo) {
    const QString entry = ReadText(DesktopFile());
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_TRUE(DesktopEntryValue(entry, "Actions").split(';').contains("demo"))
        << qPrintable(DesktopEntryValue(entry, "Actions"));
    const QString group = QStringLiteral("Desktop Action demo");
    EXPECT_EQ(DesktopEntryValue(entry, "Name", group), "Demo (simulated instrument)");
    const QStringList exec = DesktopEntryValue(entry, "Exec", group).split(' ');
    EXPECT_EQ(exec, QStringList({DesktopEntryValue(entry, "Exec"), "--demo"}));
    EXPECT_TRUE(QFileInfo(Usr("bin/" + exec.value(0))).isExecutable());
}

// The program tells an installed copy by share/vantiro beside its bin
// folder, so the folder must be installed with something in it.
TEST_F(InstalledTree, TheProgramsOwnFolderIsInstalled) {
    const QString options = ReadText(Usr("share/vantiro/simulator.txt"));
    EXPECT_TRUE(options.startsWith("Usage: vantiro-sim")) << qPrintable(options.left(200));
    EXPECT_TRUE(options.contains("--link PATH"));
}

class InstalledIcon : public InstalledTree, public ::testing::WithParamInterface<int> {};

// A desktop blends the icon over its own ground: the corners must be truly
// transparent (no colour key), the case opaque, and the size that of its
// folder.
TEST_P(InstalledIcon, IsSquareOfItsSizeWithRealTransparency) {
    const int size = GetParam();
    const QString path =
        Usr(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId));
    const QImage icon(path);
    ASSERT_FALSE(icon.isNull()) << qPrintable(path);
    EXPECT_EQ(icon.size(), QSize(size, size));
    ASSERT_TRUE(icon.hasAlphaChannel());
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
        EXPECT_EQ(qAlpha(icon.pixel(corner)), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 16)), 255) << "the case's top";
}

INSTANTIATE_TEST_SUITE_P(HicolorSizes, InstalledIcon, ::testing::Values(16, 32, 48, 64, 128, 256),
                         [](const auto& info) { return "size_" + std::to_string(info.param); });

class InstalledProgram : public InstalledTree, public ::testing::WithParamInterface<const char*> {};

// Each program is installed with its manual page, which man formats without
// a warning and which names the program.
TEST_P(InstalledProgram, HasAManualPageThatManFormatsCleanly) {
    const QString program = QString::fromLatin1(GetParam());
    EXPECT_TRUE(QFileInfo(Usr("bin/" + program)).isExecutable());
    const QString page = Usr("share/man/man1/" + program + ".1.gz");
    ASSERT_TRUE(QFile::exists(page)) << qPrintable(page);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("MANWIDTH", "80");
    const ToolResult r = RunTool("man", {"--warnings", "-l", page}, env);
    EXPECT_EQ(r.exitCode, 0) << ::testing::PrintToString(r);
    EXPECT_EQ(r.err, QString());
    EXPECT_TRUE(r.out.contains("NAME\n       " + program + " - ")) << qPrintable(r.out.left(400));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, InstalledProgram,
                         ::testing::Values("vantiro", "vantiro-sim"), [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
