/*
 * Turns picked photo records into an Excel sheet or a line of names and saves it. The blocking
 * write chooses the format, builds the content and reports either result in the same Outcome form;
 * the asynchronous variant runs that same function on a worker, so both produce the same file.
 */
#include "controller/photo/pick_export.h"

#include "constants/my_strings.h"
#include "utils/file/file_names.h"
#include "utils/file_util.h"


namespace vantrel {

QString PickExport::fileName(const QString &title, qint64 epochMs, Kind kind)
{
    QString kept = title;
    // Only the title is cleaned; the time stamp and extension are added afterwards.
    kept.remove(MyStrings::nameReplacePattern());
    return FileNames::fit(kept, QLatin1Char('_') + QString::number(epochMs)
                                    + (kind == Kind::excel ? QStringLiteral(".xlsx") : QStringLiteral(".txt")));
}

XlsxSheet PickExport::sheet(const PhotoRecords &picks)
{
    XlsxSheet sheet;
    // Three header cells plus three per pick: 10 picks reserve 33.
    sheet.cells.reserve(3 + 3 * picks.size());
    sheet.setText(0, 0, QStringLiteral("文件名"));
    sheet.setText(0, 1, QStringLiteral("标记"));
    sheet.setText(0, 2, QStringLiteral("备注"));
    int row = 1;
    for (const PhotoRecordPtr &record : picks) {
        // A record without a draft is skipped before the row advances, so it leaves no blank line.
        const PhotoDraft *d = draftOf(*record);
        if (!d)
            continue;
        sheet.setText(row, 0, d->originalName);
        sheet.setText(row, 1, d->tags.value_or(QString()));
        sheet.setText(row, 2, d->remark.value_or(QString()));
        ++row;
    }
    return sheet;
}

QByteArray PickExport::text(const PhotoRecords &picks)
{
    QStringList names;
    names.reserve(picks.size());
    for (const PhotoRecordPtr &record : picks)
        names << photoOf(*record).originalName;
    return names.join(QLatin1Char(',')).toUtf8();
}

PickExport::Outcome PickExport::write(Kind kind, const PhotoRecords &picks, const QString &path)
{
    if (kind == Kind::excel)
        return XlsxWriter::write({sheet(picks)}, path);
    // Success is decided by the failure code alone, whose text becomes the message.
    const FileFailure failure = FileUtil::saveBytes(path, text(picks));
    if (failure != FileFailure::none)
        return {false, FileFailures::text(failure), failure, {}};
    return {true, {}, FileFailure::none, {}};
}

void PickExport::writeAsync(Kind kind, PhotoRecords picks, const QString &path, QObject *context,
                            std::function<void(Outcome)> done)
{
    // The rows are made from the records on the worker too.
    XlsxWriter::runAsync([kind, picks = std::move(picks), path] { return write(kind, picks, path); }, context,
                         std::move(done));
}

} // namespace vantrel
