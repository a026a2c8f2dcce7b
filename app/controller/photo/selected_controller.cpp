/*
 * Reads the picks of one project in a single request and shows those that carry the current tag.
 * The full list in _all is the source: reads and lock writes change it first, and the shown list
 * is then made from it by running the filter again. A read's reply is dropped if the list was
 * reloaded after it was asked for. The tool checks and the exports work from this state and from
 * the project's detail, which may be absent.
 */
#include "controller/photo/selected_controller.h"

#include "controller/photo/pick_export.h"
#include "controller/project/project_detail_controller.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "service/photo_draft_service.h"
#include "utils/clock.h"
#include "widget/view_util.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace vantrel {

SelectedController::SelectedController(qint64 pid, QObject *parent) : PhotoTabController(pid, parent) {}

SelectedController::~SelectedController() = default;

SelectedController *SelectedController::find(qint64 pid)
{
    return Registry::shared().find<SelectedController>(tagOf(pid));
}

void SelectedController::onInit()
{
    PhotoTabController::onInit();
    listenRefresh([this] { loadPhotos(); });
    listen(Events::itemUpdated, [this](const QVariant &argument) { refreshItem(argument.toLongLong()); });
    loadPhotos();
}

qint64 SelectedController::totalCount() const
{
    const ProjectDetailController *d = detail();
    return d ? d->project().draftPhotoSelectCount : qint64(_all.size());
}

QList<SelectedProjectSettingTag> SelectedController::tally(const PhotoRecords &picks)
{
    QList<SelectedProjectSettingTag> counts;
    // Maps a tag to its index in counts, so one pass is enough and the order of first appearance
    // holds. Picks tagged "A,B" and "A" give A at index 0 with 2 and B at index 1 with 1.
    QHash<QString, int> at;
    for (const PhotoRecordPtr &record : picks) {
        const PhotoDraft *d = draftOf(*record);
        // The empty text must be caught here: split would turn it into one empty name, which would
        // then be counted as a tag.
        if (!d || !d->tags || d->tags->isEmpty())
            continue;
        for (const QString &name : d->tags->split(QLatin1Char(','))) {
            const auto found = at.constFind(name);
            if (found != at.cend()) {
                ++counts[*found].selectedCount;
                continue;
            }
            SelectedProjectSettingTag tag;
            tag.name = name;
            tag.selectedCount = 1;
            at.insert(name, int(counts.size()));
            counts.append(tag);
        }
    }
    return counts;
}

PhotoRecords SelectedController::filter(const PhotoRecords &picks, const QString &tag)
{
    if (tag == allTag())
        return picks;
    PhotoRecords shown;
    for (const PhotoRecordPtr &record : picks) {
        const PhotoDraft *d = draftOf(*record);
        // Whole names are compared, not the text: a pick tagged "AB,C" does not show under "A".
        if (d && d->tags && !d->tags->isEmpty() && d->tags->split(QLatin1Char(',')).contains(tag))
            shown.append(record);
    }
    return shown;
}

void SelectedController::fetchPage(qint64 offset, qint64, QObject *context, Done<PhotoRecords> done)
{
    // Every pick comes with the first request; there is no next page.
    if (offset > 0) {
        done({}, CallStatus::done());
        return;
    }
    const quint64 asked = generation();
    PhotoDraftService().getListBySelect(
        pid(), 0, kPickLimit, std::nullopt, context,
        [this, asked, done = std::move(done)](QList<PhotoDraft> drafts, const CallStatus &status) {
            // A reload since the request voids it: its list would be stale.
            if (asked != generation())
                return;
            // A failed or unreadable read is no empty pick: the tab shows the
            // failure and keeps what it showed.
            if (!status.ok()) {
                done({}, status);
                return;
            }
            PhotoRecords all;
            all.reserve(drafts.size());
            for (PhotoDraft &draft : drafts)
                all.append(makePhotoRecord(std::move(draft)));
            _all = std::move(all);
            // When the project's count does not match the picks just read, say 12 in the record
            // against 10 here, the project is read again.
            if (ProjectDetailController *d = detail(); d && d->project().draftPhotoSelectCount != _all.size())
                d->loadProject();
            _tagCounts = tally(_all);
            emit tagsChanged();
            // The tag applied is the one chosen when the reply arrives, which may not be the one
            // at the time of the request.
            done(filter(_all, _currentTag), status);
        });
}

// Puts the fresh draft into _all itself and rebuilds the shown list, so done is given a null
// record on every path and only the status tells how the read went.
void SelectedController::fetchOne(qint64 id, QObject *context, Done<PhotoRecordPtr> done)
{
    const quint64 asked = generation();
    PhotoDraftService().getInfo(pid(), id, context,
                                [this, id, asked, done = std::move(done)](std::optional<PhotoDraft> draft,
                                                                          const CallStatus &status) {
                                    if (!draft || asked != generation())
                                        return done(nullptr, status);
                                    // The search runs over _all, so a pick the filter hides is
                                    // updated as well. A photo that is not among the picks is not
                                    // added.
                                    const auto at = std::find_if(_all.begin(), _all.end(), [id](const PhotoRecordPtr &r) {
                                        return photoOf(*r).id == id;
                                    });
                                    if (at == _all.end())
                                        return done(nullptr, status);
                                    *at = makePhotoRecord(std::move(*draft));
                                    // Its tags may have changed: the filter runs again, the
                                    // selection is kept by id.
                                    replacePhotos(filter(_all, _currentTag));
                                    done(nullptr, status);
                                });
}

void SelectedController::changeTag(const QString &name)
{
    _currentTag = name;
    // Cleared before the list changes: replacePhotos keeps a selection by id, and the old one
    // could hold photos the new tag hides.
    clearSelect();
    replacePhotos(filter(_all, _currentTag));
    emit tagsChanged();
}

bool SelectedController::isAllLocked() const
{
    const PhotoRecords selected = selectedPhotos();
    // An empty selection answers true, as all_of does on an empty range; a record without a draft
    // makes it false.
    return std::all_of(selected.cbegin(), selected.cend(), [](const PhotoRecordPtr &r) {
        const PhotoDraft *d = draftOf(*r);
        return d && d->lockStatus != 0;
    });
}

void SelectedController::lockPhotos()
{
    _lock(true);
}

void SelectedController::unLockPhotos()
{
    _lock(false);
}

void SelectedController::_lock(bool lock)
{
    if (selectedIds().isEmpty() || !allowed(PermissionKeys::manageDraft))
        return;
    // The ids are copied at the send, because the selection may be another one by the time the
    // answer comes.
    const QSet<qint64> sent(selectedIds().cbegin(), selectedIds().cend());
    // The picks, the drafts and the counts read again on what the write
    // touched, whatever its ending; the grid keeps its order and its
    // selection.
    auto done = [this, lock, sent](const Written<NoData> &written) {
        // Done and Settled go on to the update below, only Done with a message; after the other
        // endings the picks stay as they are shown.
        switch (written.ending) {
        case WriteEnding::Done:
            ViewUtil::showGlobalInfoBar(lock ? QStringLiteral("已设为必选") : QStringLiteral("已取消必选"), {},
                                        InfoBarSeverity::success);
            break;
        case WriteEnding::Settled:
            break;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
        // Walks _all and not the shown list, so that a pick sent and since hidden by a tag change
        // is marked too.
        for (PhotoRecordPtr &record : _all) {
            const PhotoDraft *d = draftOf(*record);
            if (!d || !sent.contains(d->id))
                continue;
            PhotoDraft changed = *d;
            changed.lockStatus = lock ? 1 : 0;
            record = makePhotoRecord(std::move(changed));
        }
        replacePhotos(filter(_all, _currentTag));
    };
    if (lock)
        PhotoDraftService().lock(pid(), selectedIdText(), this, done);
    else
        PhotoDraftService().unLock(pid(), selectedIdText(), this, done);
}

bool SelectedController::checkTool(Tool tool) const
{
    if (!allowed(PermissionKeys::filterPhoto))
        return false;
    // The picks could not be read: a tool would work on a list that is not theirs.
    if (failure()) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("失败："), QStringLiteral("已选照片未能读取，请重新加载"));
        return false;
    }
    const ProjectDetailController *d = detail();
    // Without a detail the status counts as 0 and the check below refuses, so past it d is not
    // null.
    const qint64 status = d ? d->project().status : 0;
    if (status <= 2) {
        ViewUtil::showGlobalInfoBar(tool == Tool::extract ? QStringLiteral("客户尚未提交选片，请待客户提交再进行分片")
                                                          : QStringLiteral("客户尚未提交选片，请待客户提交再进行导出"),
                                    {}, InfoBarSeverity::warning);
        return false;
    }
    // The count is the project's, not that of the shown picks, so a tag that shows nothing does
    // not refuse the tool.
    if (d->project().draftPhotoSelectCount == 0) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("没有需要分片的照片"), {}, InfoBarSeverity::warning);
        return false;
    }
    return true;
}

void SelectedController::exportExcel(QWidget *context)
{
    _export(context, true);
}

void SelectedController::exportTxt(QWidget *context)
{
    _export(context, false);
}

void SelectedController::_export(QWidget *context, bool excel)
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!context || !dialogs)
        return;
    const PickExport::Kind kind = excel ? PickExport::Kind::excel : PickExport::Kind::txt;
    // The loading dialog opens before the place is asked for, so the handle goes into both
    // callbacks: a cancelled choice and a finished write each have to close it.
    const DialogHandle loading = ViewUtil::showLoadingDialog(context);
    const ProjectDetailController *d = detail();
    SaveLocationOptions options;
    options.title = excel ? QStringLiteral("导出EXCEL") : QStringLiteral("导出TXT");
    options.suggestedName = PickExport::fileName(d ? d->project().title : QString(), Clock::now().toMSecsSinceEpoch(), kind);
    options.filters = {excel ? FileFilter{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}
                             : FileFilter{QStringLiteral("Text"), {QStringLiteral("txt")}}};
    // The picks shown when the export was asked for.
    const PhotoRecords picks = photos();
    QPointer<QWidget> screen(context);
    dialogs->saveLocation(options, context, [screen, loading, kind, picks](const QString &path) {
        // The handle closes that one dialog, and nothing once it has gone.
        if (path.isEmpty()) {
            ViewUtil::hideLoadingDialog(loading);
            return;
        }
        PickExport::writeAsync(kind, picks, path, screen, [screen, loading](const PickExport::Outcome &outcome) {
            // Closed before the check of the screen, or a tab hidden during the write would keep
            // the dialog open.
            ViewUtil::hideLoadingDialog(loading);
            // The tab hidden meanwhile: nothing more is shown on it.
            if (!screen || !screen->isVisible())
                return;
            if (!outcome.ok) {
                ViewUtil::showInfoBar(screen, QStringLiteral("失败："), outcome.error, InfoBarSeverity::error);
                return;
            }
            // The screen is the timer's context, so nothing fires once it is destroyed; the second
            // check covers a tab hidden during the delay.
            QTimer::singleShot(kSavedBarDelayMs, screen, [screen] {
                if (screen && screen->isVisible())
                    ViewUtil::showInfoBar(screen, {}, QStringLiteral("已保存"), InfoBarSeverity::success);
            });
        });
    });
}

} // namespace vantrel
