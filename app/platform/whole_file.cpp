#include "platform/whole_file.h"

#include <QSaveFile>

#include <cerrno>

namespace vantrel {

WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return {false, errno, file.errorString()};
    if (permissions)
        file.setPermissions(permissions);
    errno = 0;
    // A short write only fills the buffer, and a failure to write the buffer
    // out later goes unnoticed by commit(), which would then rename an empty
    // file over the old one: the buffer is written out and checked here.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        const int error = errno;
        const QString why = file.errorString();
        file.cancelWriting();
        return {false, error, why};
    }
    errno = 0;
    if (!file.commit())
        return {false, errno, file.errorString()};
    return {true, 0, {}};
}

} // namespace vantrel
