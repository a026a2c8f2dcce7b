/*
 * Answers a request for one fixed spreadsheet from the object store, and builds it with
 * libxlsxwriter on the first request that matches its key. A workbook that fails to build is not
 * stored, so the next request tries again.
 */
#include "routes/customer_template.h"

#include "object_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <xlsxwriter.h>

namespace vantrel::standin {

QString CustomerTemplate::key()
{
    return QStringLiteral("批量上传客户模板.xlsx");
}

std::optional<QByteArray> CustomerTemplate::materialise(ObjectStore &objects, const QString &requested)
{
    // The name may arrive as plain text or percent-encoded, so both forms are compared with the
    // key.
    if (requested != key() && QUrl::fromPercentEncoding(requested.toUtf8()) != key())
        return std::nullopt;
    if (auto stored = objects.get(key()))
        return stored;
    const QByteArray bytes = workbook();
    if (bytes.isEmpty())
        return std::nullopt;
    objects.put(key(), bytes, nullptr);
    return bytes;
}

QByteArray CustomerTemplate::workbook()
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("template.xlsx")).toUtf8();
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        return {};
    lxw_worksheet *sheet = workbook_add_worksheet(book, "客户");
    lxw_format *head = workbook_add_format(book);
    format_set_bold(head);
    const char *const rows[][7] = {
        {"姓名", "性别", "电话", "生日", "渠道", "客户等级", "颜色标记"},
        {"林小雨", "女", "13800001234", "1995-06-18", "小红书", "金卡会员", ""},
        {"陈思远", "男", "13900005678", "1990/5/6", "朋友介绍", "普通会员", ""},
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 7; ++c) {
            // Empty strings are skipped, which leaves the colour column blank below its heading.
            if (*rows[r][c])
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c], r == 0 ? head : nullptr);
        }
    }
    worksheet_set_column(sheet, 0, 6, 16, nullptr);
    if (workbook_close(book) != LXW_NO_ERROR)
        return {};
    // libxlsxwriter writes the file on close, so it can be read only now, and before dir goes out
    // of scope and deletes it.
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vantrel::standin
