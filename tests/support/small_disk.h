#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vantrel::test {

// A small file system of its own (tmpfs) mounted on a temporary folder: a
// disk that really fills up, or one that cannot be written at all, not even
// by root. Mounting needs root; without it `ok()` is false and the test
// says so and is skipped. Unmounted when it goes.
class SmallDisk
{
public:
    enum class Kind { writable, readOnly };
    explicit SmallDisk(qint64 bytes, Kind kind = Kind::writable);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool ok() const { return _mounted; }
    QString path() const { return _dir.path(); }
    // Fills the disk with one file until no byte more fits.
    void fill() const;
    // Makes the mounted disk read-only from now on (what is on it stays);
    // false when it could not.
    bool makeReadOnly() const;

private:
    QTemporaryDir _dir;
    bool _mounted = false;
};

} // namespace vantrel::test
