// Permissions on a real file system, for tests that need a folder that
// takes no new file. Root passes every permission check through its
// capabilities; while a CPermissionsHold lives, the calling thread has
// given up those that override permissions, so a folder without write
// permission refuses it too. The capabilities come back when it dies.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Marevane::Testing {

class CPermissionsHold {
  public:
    CPermissionsHold()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_isLowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~CPermissionsHold()
    {
        if (m_isLowered) (void)syscall(SYS_capset, &m_header, m_saved);
    }
    CPermissionsHold(const CPermissionsHold&) = delete;
    CPermissionsHold& operator=(const CPermissionsHold&) = delete;

    // Empty when the folder refuses a new file to this thread; else why it
    // does not, for the skip message of a test that needs it to.
    static QString WhyFolderTakesNewFiles(const QString& folder)
    {
        const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
        const int fd = open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return QString();
        close(fd);
        unlink(probe.constData());
        return QStringLiteral("a folder without write permission still takes new files here (a user whose "
                              "capabilities override permissions and cannot be lowered)");
    }

  private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_isLowered = false;
};

} // namespace Marevane::Testing
