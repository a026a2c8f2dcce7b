/*
 * Reads a zip archive held in memory and hands out its parts as byte arrays, calling libzip
 * through function pointers loaded at run time. Building an archive opens the buffer and fills an
 * index from lower-case name to entry number, which later lookups go through. Parts inflate
 * against one running total, so the limit covers the archive as a whole. Failures are thrown by
 * xlsxRefuse, so open libzip handles have to be released before it is called. The path functions
 * at the end turn relationship targets into names the index can find.
 */
#include "utils/xlsx/xlsx_archive.h"

#include "platform/runtime_library.h"

#include <QStringList>

namespace vantrel::xlsxread {

namespace {

// The zip library's functions the archive calls, by their names less "zip_".
struct ZipLibrary
{
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_error_fini) error_fini = nullptr;
    decltype(&::zip_error_init) error_init = nullptr;
    decltype(&::zip_error_strerror) error_strerror = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_fopen_index) fopen_index = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_get_name) get_name = nullptr;
    decltype(&::zip_get_num_entries) get_num_entries = nullptr;
    decltype(&::zip_open_from_source) open_from_source = nullptr;
    decltype(&::zip_source_buffer_create) source_buffer_create = nullptr;
    decltype(&::zip_source_free) source_free = nullptr;
    decltype(&::zip_stat_index) stat_index = nullptr;
    decltype(&::zip_stat_init) stat_init = nullptr;
};

// The zip library, opened by the first workbook read. A read cannot go on
// without it: it is refused, as a book that cannot be opened.
const ZipLibrary &zipLibrary()
{
    // A local static is initialised once, even when several threads arrive together. An empty
    // result is kept too, so after a failed load later calls go straight to the refusal below.
    static const std::optional<ZipLibrary> library =
        RuntimeLibrary::load<ZipLibrary>(VANTREL_LIBZIP_SONAME, [](RuntimeLibrary &opened, ZipLibrary &functions) {
            opened.bind(functions.discard, "zip_discard");
            opened.bind(functions.error_fini, "zip_error_fini");
            opened.bind(functions.error_init, "zip_error_init");
            opened.bind(functions.error_strerror, "zip_error_strerror");
            opened.bind(functions.fclose, "zip_fclose");
            opened.bind(functions.fopen_index, "zip_fopen_index");
            opened.bind(functions.fread, "zip_fread");
            opened.bind(functions.get_name, "zip_get_name");
            opened.bind(functions.get_num_entries, "zip_get_num_entries");
            opened.bind(functions.open_from_source, "zip_open_from_source");
            opened.bind(functions.source_buffer_create, "zip_source_buffer_create");
            opened.bind(functions.source_free, "zip_source_free");
            opened.bind(functions.stat_index, "zip_stat_index");
            opened.bind(functions.stat_init, "zip_stat_init");
        });
    if (!library)
        xlsxRefuse(Failure::corrupt, QStringLiteral("the zip library could not be opened"));
    return *library;
}

} // namespace

XlsxArchive::XlsxArchive(const QByteArray &bytes, const XlsxReader::Limits &limits) : _limits(limits)
{
    const ZipLibrary &zip = zipLibrary();
    zip_error_t error;
    zip.error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads from these bytes whenever a part is
    // inflated, so they have to outlive the archive. The limits are held by reference and need the
    // same.
    zip_source_t *source = zip.source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (source)
        _zip = zip.open_from_source(source, ZIP_RDONLY, &error);
    // A successful open takes over the source, so it is freed by hand only after a failed one. The
    // message is copied into a QString before error_fini releases the error.
    if (!_zip) {
        if (source)
            zip.source_free(source);
        const QString why = QString::fromUtf8(zip.error_strerror(&error));
        zip.error_fini(&error);
        xlsxRefuse(Failure::corrupt, QStringLiteral("not a zip archive: ") + why);
    }
    zip.error_fini(&error);
    // A refusal leaves the constructor unfinished, so no destructor
    // would close the archive.
    try {
        _listEntries();
    } catch (...) {
        zip.discard(_zip);
        _zip = nullptr;
        throw;
    }
}

XlsxArchive::~XlsxArchive()
{
    // Open only when the library is.
    if (_zip)
        zipLibrary().discard(_zip);
}

void XlsxArchive::_listEntries()
{
    const ZipLibrary &zip = zipLibrary();
    const zip_int64_t count = zip.get_num_entries(_zip, 0);
    if (count > _limits.maxEntries)
        xlsxRefuse(Failure::tooLarge, QStringLiteral("%1 archive entries").arg(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip.get_name(_zip, zip_uint64_t(i), 0);
        if (!name)
            xlsxRefuse(Failure::corrupt, QStringLiteral("unnamed archive entry"));
        // Lookups fold case the same way. Entries that differ only in case, such as A.xml and
        // a.xml, share one key and refuse the book, as the index could hold just one of them.
        const QString key = QString::fromUtf8(name).toLower();
        if (_index.contains(key))
            xlsxRefuse(Failure::corrupt, QStringLiteral("duplicate archive entry"));
        _index.insert(key, zip_uint64_t(i));
    }
}

// Bytes are added to _inflated for good, so asking for the same part twice spends the budget
// twice.
QByteArray XlsxArchive::part(const QString &path)
{
    const ZipLibrary &zip = zipLibrary();
    const auto found = _index.constFind(path.toLower());
    if (found == _index.constEnd())
        xlsxRefuse(Failure::corrupt, QStringLiteral("missing part ") + path);
    zip_file_t *file = zip.fopen_index(_zip, *found, 0);
    if (!file)
        xlsxRefuse(Failure::corrupt, QStringLiteral("unreadable part ") + path);
    QByteArray out;
    // A part that says it is larger than the budget left is refused
    // before inflating; one that says less still has its bytes counted
    // as they come, the declared size only sizing the buffer.
    zip_stat_t stat;
    zip.stat_init(&stat);
    if (zip.stat_index(_zip, *found, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        // With a limit of 100 and 70 bytes already inflated, 30 are left: a part declaring 40 is
        // refused, one declaring 30 goes on.
        const zip_uint64_t left = zip_uint64_t(_limits.maxInflatedBytes - _inflated);
        if (stat.size > left) {
            zip.fclose(file);
            xlsxRefuse(Failure::tooLarge, QStringLiteral("declared past the budget: ") + path);
        }
        out.reserve(qsizetype(stat.size));
    }
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip.fread(file, buffer, sizeof buffer);
        if (got < 0) {
            zip.fclose(file);
            xlsxRefuse(Failure::corrupt, QStringLiteral("broken part ") + path);
        }
        if (got == 0)
            break;
        // Counted before the chunk is appended, so the output stays within the budget; reaching
        // the limit exactly is still accepted.
        _inflated += got;
        if (_inflated > _limits.maxInflatedBytes) {
            zip.fclose(file);
            xlsxRefuse(Failure::tooLarge, QStringLiteral("inflated past the budget in ") + path);
        }
        out.append(buffer, qsizetype(got));
    }
    if (zip.fclose(file) != 0)
        xlsxRefuse(Failure::corrupt, QStringLiteral("broken part ") + path);
    return out;
}


// Walks the target on a stack that starts as the base folder, or empty when the target begins with
// a slash. Base xl/worksheets with ../media/a.png drops worksheets and gives xl/media/a.png.
QString xlsxResolve(const QString &base, const QString &target)
{
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/')))
        parts = base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &piece : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (parts.isEmpty())
                xlsxRefuse(Failure::corrupt, QStringLiteral("part path leaves the archive: ") + target);
            parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    if (parts.isEmpty())
        xlsxRefuse(Failure::corrupt, QStringLiteral("empty part path"));
    return parts.join(QLatin1Char('/'));
}

// xl/workbook.xml gives xl; a path without a slash gives an empty string, which xlsxResolve takes
// as the root.
QString xlsxFolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace vantrel::xlsxread
