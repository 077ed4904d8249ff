#include "update/ReleaseFile.h"

#include "files/SafeFile.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace corvale {

namespace {

const QString FolderName = QStringLiteral("corvale-update");

[[noreturn]] void failed(const QString &what, const QString &path, int error)
{
    throw FileError(QStringLiteral("%1 %2: %3")
                        .arg(what, QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)))
                        .toStdString());
}

} // namespace

QString ReleaseFile::folder(const QString &parent)
{
    QString base = parent;
    if (base.isEmpty())
        base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QDir().mkpath(base);
    }
    return PrivateFolder(base, FolderName);
}

ReleaseFile::ReleaseFile(const QString &folder, const QString &name)
    : m_path(QDir(folder).filePath(name))
{
    const QByteArray local = QFile::encodeName(m_path);
    // Our own folder: whatever an earlier run left under this name goes.
    if (::unlink(local.constData()) != 0 && errno != ENOENT)
        failed(QStringLiteral("Can not replace"), m_path, errno);
    m_descriptor = ::open(local.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_descriptor < 0)
        failed(QStringLiteral("Can not create"), m_path, errno);
    if (!m_device.open(m_descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        ::close(m_descriptor);
        ::unlink(local.constData());
        throw FileError(QStringLiteral("Can not write %1: %2").arg(m_path, m_device.errorString()).toStdString());
    }
}

ReleaseFile::~ReleaseFile()
{
    m_device.close();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (!m_keep)
        ::unlink(QFile::encodeName(m_path).constData());
}

qint64 ReleaseFile::size() const
{
    struct stat info {};
    return fstat(m_descriptor, &info) == 0 ? static_cast<qint64>(info.st_size) : -1;
}

void ReleaseFile::setMode(mode_t mode)
{
    if (fchmod(m_descriptor, mode) != 0)
        failed(QStringLiteral("Can not change the mode of"), m_path, errno);
}

void ReleaseFile::copyTo(const QString &target) const
{
    AtomicFile copy(target, Links::Replace, 0644);
    std::vector<char> chunk(256 * 1024);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(m_descriptor, chunk.data(), chunk.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failed(QStringLiteral("Can not read"), m_path, errno);
        if (got == 0)
            break;
        copy.write(QByteArrayView(chunk.data(), got));
        offset += got;
    }
    copy.commit();
}

} // namespace corvale
