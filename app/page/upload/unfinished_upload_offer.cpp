/*
 * Turns the unfinished batches held by the upload queue into a question, and the two answers into
 * calls back to that queue. offer first reports a damaged record, then stops if nothing is left
 * over, and otherwise shows a confirm dialog headed by title. The answers come later, so their
 * callbacks hold guarded pointers.
 */
#include "page/upload/unfinished_upload_offer.h"

#include "controller/upload/upload_controller.h"
#include "controller/upload/upload_kind.h"
#include "widget/view_util.h"

#include <QDir>
#include <QPointer>

namespace vantrel::UnfinishedUploadOffer {

namespace {

constexpr int kNamedOwners = 3;
constexpr int kNamedPhotos = 5;
constexpr int kNoticeSeconds = 8;

// Joins the first names up to the limit and adds "等" if some were left out: of four names with a
// limit of 3, three are shown and "等" follows; three names are shown in full.
QString someOf(const QStringList &names, int shown)
{
    QString text = names.mid(0, shown).join(QStringLiteral("、"));
    if (names.size() > shown)
        text += QStringLiteral("等");
    return text;
}

} // namespace

QString title(const QList<UnfinishedBatch> &batches)
{
    QStringList owners;
    for (const UnfinishedBatch &batch : batches) {
        const QString owner = batch.target.title + UploadKind::of(batch.type).titleSuffix;
        // An owner with several batches is named once, at its first place in the list.
        if (!owners.contains(owner))
            owners << owner;
    }
    // Photos are counted as files; one sent to several owners is one photo
    // with several uploads.
    const int photos = UploadRecord::fileCount(batches);
    const int uploads = UploadRecord::uploadCount(batches);
    // 5 photos with 10 uploads give both numbers; with 5 uploads the second would say nothing new
    // and is left out.
    const QString count = uploads > photos ? QStringLiteral("%1张照片（共%2项上传）").arg(photos).arg(uploads)
                                           : QStringLiteral("%1张照片").arg(photos);
    return QStringLiteral("上次有%1未上传完成：%2").arg(count, someOf(owners, kNamedOwners));
}

void offer(QWidget *context, UploadController *queue)
{
    if (!context || !queue)
        return;
    if (queue->recordWasDamaged())
        ViewUtil::showInfoBar(context, QStringLiteral("上次未上传完成的照片记录已损坏，无法读出"),
                              queue->damagedRecord().isEmpty()
                                  ? QString()
                                  : QStringLiteral("原记录已另存为 %1")
                                        .arg(QDir::toNativeSeparators(queue->damagedRecord())),
                              InfoBarSeverity::warning, kNoticeSeconds);
    if (queue->unfinished().isEmpty())
        return;
    QPointer<UploadController> guarded(queue);
    QPointer<QWidget> page(context);
    ConfirmDialogOptions options;
    options.content = QStringLiteral("继续上传会重新添加这些照片，项目中已有的同名照片会自动跳过，不会重复。"
                                     "选择「不再提醒」将放弃上传这些照片，之后也不会再提示。");
    options.confirmText = QStringLiteral("继续上传");
    options.cancelText = QStringLiteral("不再提醒");
    options.callback = [guarded, page] {
        if (!guarded)
            return;
        // The photos are added again even if the page has closed meanwhile; only the notice about
        // missing files needs it.
        const QStringList gone = guarded->resumeUnfinished();
        if (!gone.isEmpty() && page)
            ViewUtil::showInfoBar(page, QStringLiteral("%1张照片的文件已不在原处，未能添加：").arg(gone.size()),
                                  someOf(gone, kNamedPhotos), InfoBarSeverity::warning, kNoticeSeconds);
    };
    options.cancelCallback = [guarded] {
        if (guarded)
            guarded->dismissUnfinished();
    };
    ViewUtil::showConfirmDialog(context, title(queue->unfinished()), std::move(options));
}

} // namespace vantrel::UnfinishedUploadOffer
