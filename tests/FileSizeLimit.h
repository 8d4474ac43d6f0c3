// A program started under a limit on file size (RLIMIT_FSIZE, as `ulimit -f`
// sets): a disk with that much room, as the program meets it. The limit is
// set in the child only, and there SIGXFSZ is put back to its default
// action, which ends the program, whatever this process was started with:
// a write past the limit fails with "File too large" only in a program that
// ignores the signal itself.
#pragma once

#include <QProcess>

#include <sys/resource.h>

#include <csignal>

namespace Marevane::Testing {

class FileSizeLimitedProcess : public QProcess {
  public:
    // In bytes, before start(); 0 leaves the program without a limit.
    void SetFileSizeLimit(qint64 bytes) { m_limit = bytes; }
    qint64 FileSizeLimit() const { return m_limit; }

  protected:
    // In the child, between fork and exec.
    void setupChildProcess() override
    {
        if (m_limit <= 0) return;
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{static_cast<rlim_t>(m_limit), static_cast<rlim_t>(m_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

  private:
    qint64 m_limit = 0;
};

} // namespace Marevane::Testing
