// A small file system (tmpfs) mounted at a folder and seen by the calling
// thread alone, for tests of a nearly full disk: while a CSmallDisk lives,
// the thread has a mount namespace of its own, and it goes back to the one
// it had when the disk dies. Only where the machine lets a test mount one
// (root, or the capability to administer the system); WhyNot() says why
// not, for a skip.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Marevane::Testing {

class CSmallDisk {
  public:
    static constexpr qint64 Page = 4096;

    CSmallDisk(const QString& folder, qint64 bytes) : m_folder(folder)
    {
        m_namespace = open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (m_namespace < 0 || unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_whyNot = QStringLiteral("no mount namespace of its own: %1")
                           .arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (!QDir().mkpath(folder) ||
            mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_whyNot = QStringLiteral("no tmpfs: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        m_isMounted = true;
    }
    ~CSmallDisk()
    {
        if (m_isMounted) umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        if (m_namespace >= 0) {
            (void)setns(m_namespace, CLONE_NEWNS);
            close(m_namespace);
        }
    }
    CSmallDisk(const CSmallDisk&) = delete;
    CSmallDisk& operator=(const CSmallDisk&) = delete;

    QString WhyNot() const { return m_whyNot; }

    // Fills the disk so that exactly `pages` pages stay free. Empty, or
    // what went wrong.
    QString LeavePagesFree(int pages) const
    {
        const QByteArray filler = QFile::encodeName(m_folder + QStringLiteral("/filler"));
        const int fd = open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return QStringLiteral("no filler");
        const QByteArray chunk(int(Page), 'f');
        qint64 size = 0;
        while (write(fd, chunk.constData(), std::size_t(Page)) == Page) size += Page;
        const bool cut = ftruncate(fd, std::max<qint64>(0, size - pages * Page)) == 0;
        close(fd);
        struct statvfs disk {};
        if (!cut || statvfs(QFile::encodeName(m_folder).constData(), &disk) != 0)
            return QStringLiteral("no statvfs");
        const qint64 free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
        return free == pages * Page ? QString()
                                    : QStringLiteral("%1 bytes free, not %2").arg(free).arg(pages * Page);
    }

  private:
    QString m_folder;
    QString m_whyNot;
    int m_namespace = -1;
    bool m_isMounted = false;
};

} // namespace Marevane::Testing
