// Log-folder names whose backslashes may or may not be separators (a
// settings file written elsewhere holds either), each beside the folders
// that decide which folder it means. The writer's, System Config's and the
// terminal game's tests go through the same table: a check accepts exactly
// the folder the log then lands in.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace Marevane::Testing {

struct LogFolderCase {
    const char* What;
    std::vector<const char*> Folders; // made in the case's own folder
    const char* File;                 // a plain file made there too, unless null
    const char* Name;                 // the log folder as the player wrote it, in the case's folder
    const char* Meant;                // the folder the log goes into; null: none, so the name is refused
};

inline std::vector<LogFolderCase> LogFolderCases()
{
    return {
        {"a folder of the name as written", {"tb\\"}, nullptr, "tb\\", "tb\\"},
        {"a folder only with backslashes read as '/'", {"logs/old"}, nullptr, "logs\\old", "logs/old"},
        {"both: the name as written wins", {"tb\\", "tb"}, nullptr, "tb\\", "tb\\"},
        {"a plain file of the name as written is no folder", {"tb"}, "tb\\", "tb\\", "tb/"},
        {"neither", {"logs"}, nullptr, "logs\\old", nullptr},
    };
}

// A case laid out in a temporary folder of its own.
class LogFolderLayout {
  public:
    explicit LogFolderLayout(const LogFolderCase& layout) : m_case(layout)
    {
        for (const char* folder : m_case.Folders)
            m_isValid = m_isValid && QDir(m_dir.path()).mkpath(QString::fromUtf8(folder));
        if (m_case.File != nullptr) {
            QFile file(Path(m_case.File));
            m_isValid = m_isValid && file.open(QIODevice::WriteOnly);
        }
    }

    bool IsValid() const { return m_isValid; }
    QString Path(const char* relative) const
    {
        return m_dir.path() + QLatin1Char('/') + QString::fromUtf8(relative);
    }
    QString Path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    // The name as the player wrote it.
    QString Name() const { return Path(m_case.Name); }
    // The folder meant: the one a check accepts and the log lands in, or
    // the name as written where no folder is meant.
    QString Meant() const { return Path(IsAccepted() ? m_case.Meant : m_case.Name); }
    bool IsAccepted() const { return m_case.Meant != nullptr; }
    // Every battle log anywhere in the case's folder, by its path there.
    QStringList Logs() const
    {
        QStringList logs;
        QDirIterator it(m_dir.path(), {QStringLiteral("Marevane-*.log")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) logs << QDir(m_dir.path()).relativeFilePath(it.next());
        return logs;
    }
    // Whether exactly one log was written, into the meant folder.
    bool HasOneLogInTheMeantFolder() const
    {
        const QStringList logs = Logs();
        return logs.size() == 1 &&
               QDir::cleanPath(Path(logs[0]) + QStringLiteral("/..")) == QDir::cleanPath(Meant());
    }

  private:
    LogFolderCase m_case;
    QTemporaryDir m_dir;
    bool m_isValid = m_dir.isValid();
};

} // namespace Marevane::Testing
