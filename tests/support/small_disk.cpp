/*
 * Mounts a size-limited tmpfs on a temporary folder under Linux, remounts it read-only or fills it
 * on request, and detaches it on destruction; elsewhere, or without root, nothing is mounted.
 */
#include "support/small_disk.h"

#include <QByteArray>
#include <QFile>

#if defined(Q_OS_LINUX)
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace vantrel::test {

SmallDisk::SmallDisk(qint64 bytes, Kind kind)
{
#if defined(Q_OS_LINUX)
    if (!_dir.isValid() || ::geteuid() != 0)
        return;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    unsigned long flags = MS_NOSUID | MS_NODEV;
    if (kind == Kind::readOnly)
        flags |= MS_RDONLY;
    _mounted = ::mount("tmpfs", QFile::encodeName(_dir.path()).constData(), "tmpfs", flags, options.constData()) == 0;
#else
    Q_UNUSED(bytes);
    Q_UNUSED(kind);
#endif
}

SmallDisk::~SmallDisk()
{
#if defined(Q_OS_LINUX)
    // Runs before the member _dir is destroyed, so the mount is gone when the folder is removed.
    // MNT_DETACH works even while a file on it is still open.
    if (_mounted)
        ::umount2(QFile::encodeName(_dir.path()).constData(), MNT_DETACH);
#endif
}

bool SmallDisk::makeReadOnly() const
{
#if defined(Q_OS_LINUX)
    return _mounted
           && ::mount("tmpfs", QFile::encodeName(_dir.path()).constData(), "tmpfs",
                      MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
#else
    return false;
#endif
}

void SmallDisk::fill() const
{
    QFile filler(path() + QStringLiteral("/filler"));
    // Unbuffered, so a full disk shows in the result of the very write that hit it.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    // A block may fail while fewer than 4096 bytes are still free; single bytes use up that rest.
    while (filler.write(block.constData(), 1) == 1) {
    }
}

} // namespace vantrel::test
