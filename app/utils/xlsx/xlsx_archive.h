#pragma once

// The reader's own parts (not for other callers): the refusal that ends a
// read, and the archive's members read within one budget.

#include "utils/xlsx/xlsx_reader.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <zip.h>

namespace vantrel::xlsxread {

using Failure = XlsxReader::Failure;

// Raised inside the reader only; `read` turns it into the book's failure.
struct XlsxRefusal
{
    Failure failure;
    QString detail;
};

[[noreturn]] inline void xlsxRefuse(Failure failure, const QString &detail)
{
    throw XlsxRefusal{failure, detail};
}

// The archive's parts by name, inflated on demand within one budget.
class XlsxArchive
{
public:
    XlsxArchive(const QByteArray &bytes, const XlsxReader::Limits &limits);
    ~XlsxArchive();
    XlsxArchive(const XlsxArchive &) = delete;
    XlsxArchive &operator=(const XlsxArchive &) = delete;

    bool has(const QString &path) const { return _index.contains(path.toLower()); }
    QByteArray part(const QString &path);

private:
    void _listEntries();

    const XlsxReader::Limits &_limits;
    zip_t *_zip = nullptr;
    QHash<QString, zip_uint64_t> _index;
    qint64 _inflated = 0;
};

// A part path relative to the folder `base` ("" for the root); a path that
// climbs out of the archive is refused.
QString xlsxResolve(const QString &base, const QString &target);
QString xlsxFolderOf(const QString &path);

} // namespace vantrel::xlsxread
