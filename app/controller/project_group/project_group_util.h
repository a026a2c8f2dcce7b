#pragma once

#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace vantrel {

class XlsxSheet;
struct ProjectGroupExportData;

// The group spreadsheet: one row per member (photo counts, the tally of
// the picked photos' tags, the packages bought, the money for single
// extra photos, the amount paid, status and creator), an empty row and
// the bold "合计" row whose sums carry their computed values.
class ProjectGroupUtil
{
public:
    // The tag tally of one member: "Ax2、Bx1", tags in first-seen order.
    static QString tagTally(const QList<QString> &tagTexts);
    // The sheet, ready to write. `studioNickname` names members without a
    // staff creator. The order columns (选择套餐, 单张加片, 实付款) take the
    // orders that were paid and not refunded in full, each for what the
    // studio kept of it.
    static XlsxSheet buildSheet(const QString &studioNickname, const ProjectGroupExportData &data);
    // Builds and writes it off the UI thread (temporary file beside the
    // target, renamed once complete); `done` gets "" or the writer's error.
    static void exportExcel(const QString &studioNickname, const ProjectGroupExportData &data, const QString &path,
                            QObject *context, std::function<void(const QString &error)> done);
    // The display width of a text in characters: wide (CJK) characters count 2.
    static int textWidth(const QString &text);
};

} // namespace vantrel
