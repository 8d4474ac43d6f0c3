#include "audio/FileStream.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>

namespace Daz {

namespace {

const char* const kModes[] = {"rb", "wb", "r+b", "w+b"};

// A failure that set no errno still failed.
int lastError()
{
    return errno != 0 ? errno : EIO;
}

} // namespace

int FileStream::getFileSize(const char* path)
{
    struct stat info;
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return info.st_size > INT_MAX ? INT_MAX : static_cast<int>(info.st_size);
}

FileStream::FileStream(const char* path, int mode)
{
    if (!path || mode < kRead || mode > kWriteRead) return;
    const bool keeps = mode == kRead || mode == kReadWrite;
    if (keeps) {
        m_size = getFileSize(path);
        // A folder opens for reading here but not elsewhere; it is no file to read.
        if (m_size < 0) return;
    }
    m_file = std::fopen(path, kModes[mode]);
}

FileStream::~FileStream()
{
    close();
}

int FileStream::read(void* buffer, int bytes)
{
    if (!m_file || bytes <= 0) return 0;
    // Switching between writing and reading on one file needs a seek between them.
    std::fseek(m_file, 0, SEEK_CUR);
    const int done = static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(bytes), m_file));
    m_pos += done;
    return done;
}

int FileStream::write(const void* buffer, int bytes)
{
    if (!m_file || bytes <= 0) return 0;
    std::fseek(m_file, 0, SEEK_CUR);
    errno = 0;
    const int done = static_cast<int>(std::fwrite(buffer, 1, static_cast<std::size_t>(bytes), m_file));
    if (done < bytes && m_error == 0) m_error = lastError();
    m_pos += done;
    if (m_pos > m_size) m_size = m_pos;
    return done;
}

bool FileStream::flush()
{
    if (!m_file) return false;
    errno = 0;
    if (std::fflush(m_file) == 0) return true;
    if (m_error == 0) m_error = lastError();
    return false;
}

void FileStream::setPos(int pos)
{
    if (!m_file) return;
    if (pos < 0) pos = 0;
    if (std::fseek(m_file, pos, SEEK_SET) == 0) m_pos = pos;
}

void FileStream::close()
{
    if (!m_file) return;
    std::fseek(m_file, 0, SEEK_END);
    const long end = std::ftell(m_file);
    if (end >= 0 && m_size > end) {
        std::fseek(m_file, m_size - 1, SEEK_SET);
        std::fputc(0, m_file);
    }
    errno = 0;
    // The last buffered bytes reach the system only now.
    if (std::fclose(m_file) != 0 && m_error == 0) m_error = lastError();
    m_file = nullptr;
}

} // namespace Daz
