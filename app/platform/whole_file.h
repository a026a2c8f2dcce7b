#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace vantrel {

// What became of a write of a whole file.
struct WholeFileWrite
{
    bool ok = false;
    int systemError = 0; // the system's error number of the failed step (0 when none was given)
    QString why;         // the library's words, for the debug output only
};

// Writes the bytes as the whole new content of `path`: into a temporary
// file in the same folder, flushed and checked, synced to the disk and then
// renamed over the old file. A failure at any step (a full disk, a
// read-only folder) leaves the old file as it was and removes the
// temporary one. `permissions`, when given, are set on the new file.
WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes,
                              QFileDevice::Permissions permissions = {});

} // namespace vantrel
