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
    XlsxArchive(const QByteArray &bytes, const XlsxReader::Limits &limits) : _limits(limits)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source)
            _zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!_zip) {
            if (source)
                zip_source_free(source);
            const QString why = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            xlsxRefuse(Failure::corrupt, QStringLiteral("not a zip archive: ") + why);
        }
        zip_error_fini(&error);
        // A refusal leaves the constructor unfinished, so no destructor
        // would close the archive.
        try {
            _listEntries();
        } catch (...) {
            zip_discard(_zip);
            _zip = nullptr;
            throw;
        }
    }
    ~XlsxArchive()
    {
        if (_zip)
            zip_discard(_zip);
    }
    XlsxArchive(const XlsxArchive &) = delete;
    XlsxArchive &operator=(const XlsxArchive &) = delete;

    void _listEntries()
    {
        const zip_int64_t count = zip_get_num_entries(_zip, 0);
        if (count > _limits.maxEntries)
            xlsxRefuse(Failure::tooLarge, QStringLiteral("%1 archive entries").arg(count));
        for (zip_int64_t i = 0; i < count; ++i) {
            const char *name = zip_get_name(_zip, zip_uint64_t(i), 0);
            if (!name)
                xlsxRefuse(Failure::corrupt, QStringLiteral("unnamed archive entry"));
            const QString key = QString::fromUtf8(name).toLower();
            if (_index.contains(key))
                xlsxRefuse(Failure::corrupt, QStringLiteral("duplicate archive entry"));
            _index.insert(key, zip_uint64_t(i));
        }
    }

    bool has(const QString &path) const { return _index.contains(path.toLower()); }

    QByteArray part(const QString &path)
    {
        const auto found = _index.constFind(path.toLower());
        if (found == _index.constEnd())
            xlsxRefuse(Failure::corrupt, QStringLiteral("missing part ") + path);
        zip_file_t *file = zip_fopen_index(_zip, *found, 0);
        if (!file)
            xlsxRefuse(Failure::corrupt, QStringLiteral("unreadable part ") + path);
        QByteArray out;
        // A part that says it is larger than the budget left is refused
        // before inflating; one that says less still has its bytes counted
        // as they come, the declared size only sizing the buffer.
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(_zip, *found, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            const zip_uint64_t left = zip_uint64_t(_limits.maxInflatedBytes - _inflated);
            if (stat.size > left) {
                zip_fclose(file);
                xlsxRefuse(Failure::tooLarge, QStringLiteral("declared past the budget: ") + path);
            }
            out.reserve(qsizetype(stat.size));
        }
        char buffer[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
            if (got < 0) {
                zip_fclose(file);
                xlsxRefuse(Failure::corrupt, QStringLiteral("broken part ") + path);
            }
            if (got == 0)
                break;
            _inflated += got;
            if (_inflated > _limits.maxInflatedBytes) {
                zip_fclose(file);
                xlsxRefuse(Failure::tooLarge, QStringLiteral("inflated past the budget in ") + path);
            }
            out.append(buffer, qsizetype(got));
        }
        if (zip_fclose(file) != 0)
            xlsxRefuse(Failure::corrupt, QStringLiteral("broken part ") + path);
        return out;
    }

private:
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
