#include "app/FirstPaintProbe.h"
#include "tests/gui/QtTestSupport.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Marevane;
using Testing::WaitUntil;

namespace {

QStringList g_warnings;

void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // The platform may have words of its own.
    if (type == QtWarningMsg && text.contains(QStringLiteral("first paint"))) g_warnings << text;
}

// The record the start-up benchmark reads, or where it could not be
// written the reason on the error stream (a full disk: /dev/full takes
// nothing); the program ends either way.
TEST(FirstPaintProbe, RecordsTheFirstPaintOrSaysWhyItCannot)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct stat full {};
    const bool hasFull = stat("/dev/full", &full) == 0 && S_ISCHR(full.st_mode);
    const struct {
        QString path;
        QString warning; // empty: recorded
    } table[] = {
        {folder.filePath(QStringLiteral("first-paint")), QString()},
        {QStringLiteral("/dev/full"),
         QStringLiteral("The first paint could not be recorded in /dev/full: No space left on device")},
    };
    for (const auto& row : table) {
        if (row.path == QStringLiteral("/dev/full") && !hasFull) continue;
        SCOPED_TRACE(row.path.toStdString());
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
        QWidget view;
        view.resize(64, 48);
        bool done = false;
        new CFirstPaintProbe([&view]() -> const QWidget* { return &view; }, [] { return true; }, row.path,
                             [&done] { done = true; }, &view);
        view.show();
        const bool ended = WaitUntil([&done] { return done; });
        qInstallMessageHandler(previous);
        ASSERT_TRUE(ended);
        if (!row.warning.isEmpty()) {
            EXPECT_EQ(g_warnings, QStringList{row.warning});
            continue;
        }
        EXPECT_EQ(g_warnings, QStringList());
        QFile record(row.path);
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        // "<ns> <kB> <ns> <kB>", the paint seen at once.
        const QList<QByteArray> fields = record.readAll().trimmed().split(' ');
        EXPECT_EQ(fields.size(), 4);
    }
}

} // namespace
