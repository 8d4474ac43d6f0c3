#include "tests/FileSizeLimit.h"
#include "tests/SanitizerReports.h"

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

struct Outcome {
    int exitCode = -1;
    QString errors;
};

// With `roomBytes`, no file may grow past that many bytes: a disk with that
// much room left, as the generator meets it (writes past it fail with "File
// too large").
Outcome generate(const QStringList& args, qint64 roomBytes = 0)
{
    Marevane::Testing::FileSizeLimitedProcess process;
    process.SetFileSizeLimit(roomBytes);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(MAREVANE_ART_EXE, args);
    if (!process.waitForFinished(60000)) return {};
    const QByteArray errors = process.readAllStandardError();
    EXPECT_TRUE(Marevane::Testing::NoSanitizerReports(errors.toStdString()));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(errors)};
}

// The share (percent) of the sheet in colours of the pictures (7 today): saturated
// colours other than the blue of the headings' rules. The sheet's own
// background, checkerboard and captions are greys.
int pictureShare(const QImage& sheet)
{
    const QRgb rule = qRgb(75, 120, 200);
    long long coloured = 0;
    long long all = 0;
    for (int y = 0; y < sheet.height(); y += 2) {
        for (int x = 0; x < sheet.width(); x += 2) {
            const QRgb pixel = sheet.pixel(x, y) | 0xff000000u;
            ++all;
            if (pixel != rule && QColor(pixel).hsvSaturation() > 80) ++coloured;
        }
    }
    return all == 0 ? 0 : static_cast<int>(coloured * 100 / all);
}

std::map<QString, QByteArray> filesUnder(const QString& root)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        out[path.mid(root.size())] = file.readAll();
    }
    return out;
}

TEST(Generator, TwoRunsWriteTheSameBytes)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    ASSERT_EQ(generate({"--out", first.path(), "--fonts", MAREVANE_MPLUS_DIR}).exitCode, 0);
    ASSERT_EQ(generate({"--out", second.path(), "--fonts", MAREVANE_MPLUS_DIR}).exitCode, 0);
    const auto a = filesUnder(first.path());
    const auto b = filesUnder(second.path());
    // 220 pictures, the icon, the collection file and the contact sheet.
    EXPECT_EQ(a.size(), 223u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name.toStdString();
        EXPECT_TRUE(bytes == b.at(name)) << name.toStdString();
    }
    EXPECT_TRUE(a.count("/marevane_images.qrc"));
    ASSERT_TRUE(a.count("/contact-sheet.png"));
    QImage sheet;
    ASSERT_TRUE(sheet.loadFromData(a.at("/contact-sheet.png"), "PNG"));
    EXPECT_EQ(sheet.width(), 1920);
    EXPECT_GE(pictureShare(sheet), 3);
}

TEST(Generator, MissingFontsFailWithAMessageAndWriteNothing)
{
    QTemporaryDir out;
    const Outcome run = generate({"--out", out.path(), "--fonts", out.path() + "/no-fonts-here"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("cannot load font")) << run.errors.toStdString();
    EXPECT_TRUE(filesUnder(out.path()).empty());
}

// No room for a whole picture: the generator stops with the system's
// reason and leaves no picture cut (each file there fits the room) and no
// temporary file; the build would otherwise compile a cut picture into the
// game.
TEST(Generator, ADiskWithoutRoomStopsItWithTheReasonAndLeavesNoCutFile)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    constexpr qint64 roomBytes = 4096;
    const Outcome run = generate({"--out", out.path(), "--fonts", MAREVANE_MPLUS_DIR}, roomBytes);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(": File too large")) << run.errors.toStdString();
    QDirIterator it(out.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        EXPECT_FALSE(file.fileName().startsWith('.')) << file.filePath().toStdString();
        EXPECT_LT(file.size(), roomBytes) << file.filePath().toStdString();
    }
}

TEST(Generator, UnknownArgumentIsRefused)
{
    const Outcome run = generate({"--colour", "red"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("usage")) << run.errors.toStdString();
}

TEST(Generator, BuildMadeTheContactSheet)
{
    const QImage sheet(MAREVANE_CONTACT_SHEET);
    ASSERT_FALSE(sheet.isNull()) << MAREVANE_CONTACT_SHEET;
    EXPECT_EQ(sheet.width(), 1920);
    EXPECT_GE(sheet.height(), 1000);
    EXPECT_GE(pictureShare(sheet), 3);
}

} // namespace
