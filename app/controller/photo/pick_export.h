#pragma once

#include "controller/photo/photo_record.h"
#include "utils/xlsx/xlsx_writer.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;

namespace vantrel {

// The two exports of the picks: a sheet of names, tags and remarks for the
// retoucher, and the names joined by "," that the extraction tool imports.
// Both are built and written on a worker thread from a copy of the records;
// the sheet goes to a temporary file beside the target and is renamed over
// it only once closed without error, the text through QSaveFile, so a
// failed write leaves no partial file and never replaces an existing one.
class PickExport
{
public:
    enum class Kind { excel, txt };
    using Outcome = XlsxWriter::Outcome;

    // "title_<ms>.xlsx" / ".txt", the title cleaned of every character a file
    // name should not carry (as the picking code card does).
    static QString fileName(const QString &title, qint64 epochMs, Kind kind);
    // A1..C1 "文件名", "标记", "备注", then one row per pick: its name, its tags
    // as stored, its remark; every cell a string, absent fields blank.
    static XlsxSheet sheet(const PhotoRecords &picks);
    // The names joined by ",", UTF-8 without a byte-order mark.
    static QByteArray text(const PhotoRecords &picks);

    // Blocking; safe on any thread.
    static Outcome write(Kind kind, const PhotoRecords &picks, const QString &path);
    // On a worker; the answer comes on the context's thread, never once it is gone.
    static void writeAsync(Kind kind, PhotoRecords picks, const QString &path, QObject *context,
                           std::function<void(Outcome)> done);
};

} // namespace vantrel
