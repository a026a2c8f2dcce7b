/*
 * Runs the finals tab and the trailers tab of a project on top of PhotoTabController, which gets
 * its pages through fetchPage as PhotoRecords. On init each tab listens for refreshes and uploads
 * and then reads its photos. Deletion and delivery come in two halves: a question method checks
 * first and returns a Confirmation, whose callback starts the write. The WriteEnding of the answer
 * then decides whether the list changes and what is told. The trailers tab also copies its
 * selection into the drafts and compares file names with the customer's picks before and after.
 */
#include "controller/photo/final_trailer_controller.h"

#include "controller/project/project_detail_controller.h"
#include "platform/registry.h"
#include "service/photo_draft_service.h"
#include "service/photo_final_service.h"
#include "service/photo_trailer_service.h"
#include "service/project_service.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>

namespace vantrel {

namespace {


// Serves both tabs: whatever the photo type, the base gets the same record type, in the order the
// service sent.
template <class T> PhotoRecords finalTrailerRecords(const QList<T> &photos)
{
    PhotoRecords records;
    records.reserve(photos.size());
    for (const T &photo : photos)
        records.append(makePhotoRecord(photo));
    return records;
}

// "确定删除吗？"; the deletion runs on confirm while the controller lives.
template <typename T>
Confirmation finalTrailerDeleteQuestion(T *controller)
{
    // The callback holds no copy of the selection: removeSelected reads it on confirm, so a change
    // made while the question is open counts. The QPointer turns null when the controller is
    // deleted, and confirming then does nothing.
    return {QStringLiteral("确定删除吗？"), QStringLiteral("注意：删除后无法找回！"),
            [guard = QPointer<T>(controller)] {
                if (guard)
                    guard->removeSelected();
            }};
}

} // namespace

// ---- finals ----------------------------------------------------------------

FinalController::FinalController(qint64 pid, QObject *parent) : PhotoTabController(pid, parent) {}

FinalController::~FinalController() = default;

FinalController *FinalController::find(qint64 pid)
{
    return Registry::shared().find<FinalController>(tagOf(pid));
}

void FinalController::onInit()
{
    PhotoTabController::onInit();
    listenRefresh([this] { loadPhotos(); });
    listenUpload(Events::uploadFinalSuccess, [this](const QVariant &photo) {
        // For a payload of another type, value() would give a default-constructed photo, and that
        // would join the list.
        if (photo.canConvert<PhotoFinal>())
            addPhotoItem(photo.value<PhotoFinal>());
    });
    loadPhotos();
}

qint64 FinalController::totalCount() const
{
    const ProjectDetailController *d = detail();
    // The project's count does not depend on how many pages were read; the number held stands in
    // only while there is no detail controller.
    return d ? d->project().finalPhotoCount : count();
}

// The limit stays unnamed because the finals service is given an offset only, so the page size is
// not chosen here.
void FinalController::fetchPage(qint64 offset, qint64, QObject *context, Done<PhotoRecords> done)
{
    PhotoFinalService().getList(pid(), offset, context,
                                [done = std::move(done)](QList<PhotoFinal> finals, const CallStatus &status) {
                                    done(finalTrailerRecords(finals), status);
                                });
}

void FinalController::addPhotoItem(const PhotoFinal &photo)
{
    appendPhotos({makePhotoRecord(photo)});
}

std::optional<Confirmation> FinalController::deleteQuestion()
{
    if (!allowed(PermissionKeys::manageFinal))
        return std::nullopt;
    return finalTrailerDeleteQuestion(this);
}

void FinalController::removeSelected()
{
    // Checked again although deleteQuestion did so: this runs later, and it can be called without
    // the question.
    if (selectedIds().isEmpty() || !allowed(PermissionKeys::manageFinal))
        return;
    // The ids are copied as they were sent. The selection may change before the answer comes, and
    // only the photos this write was about may leave the list.
    const QSet<qint64> sent(selectedIds().cbegin(), selectedIds().cend());
    // The finals, the project and the storage read again on what the write
    // touched, whatever its ending.
    PhotoFinalService().remove(pid(), selectedIdText(), this, [this, sent](const Written<NoData> &written) {
        switch (written.ending) {
        // Done differs from Settled only by the message, hence the fall through; both take the
        // photos out. The other endings leave the list as it is.
        case WriteEnding::Done:
            ViewUtil::showGlobalInfoBar(QStringLiteral("已删除"), {}, InfoBarSeverity::success);
            [[fallthrough]];
        case WriteEnding::Settled:
            removePhotos(sent);
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

bool FinalController::mayUpload(QWidget *context) const
{
    if (!allowed(PermissionKeys::manageFinal))
        return false;
    const ProjectDetailController *d = detail();
    // Status 2 is turned away and status 3 let through. Without a detail controller the status is
    // unknown and counts as not submitted.
    if (!d || d->project().status <= 2) {
        ViewUtil::showInfoBar(context, QStringLiteral("客户尚未提交选片"));
        return false;
    }
    return true;
}

bool FinalController::isDeliveryDimmed() const
{
    const ProjectDetailController *d = detail();
    // The status bound is that of submitQuestion written the other way round. Status 3 with no
    // finals is dimmed, status 3 with one final is not.
    return !d || d->project().status < 3 || d->project().finalPhotoCount == 0;
}

std::optional<Confirmation> FinalController::submitQuestion(QWidget *context)
{
    if (!allowed(PermissionKeys::manageFinal))
        return std::nullopt;
    const ProjectDetailController *d = detail();
    // The order settles which message appears: at status 2 without finals it is the one about the
    // status.
    if (!d || d->project().status <= 2) {
        ViewUtil::showInfoBar(context, QStringLiteral("客户尚未提交选片"));
        return std::nullopt;
    }
    if (d->project().finalPhotoCount == 0) {
        ViewUtil::showInfoBar(context, QStringLiteral("没有精修片可以提交"));
        return std::nullopt;
    }
    return Confirmation{QStringLiteral("确认立即交片吗？"),
                        QStringLiteral("交片后，客户可立即下载精修片。（若交付设置中，精修片下载时机被设置为「确认交片后」）"),
                        [self = QPointer<FinalController>(this)] {
                            if (self)
                                self->submitFinal();
                        }};
}

std::optional<Confirmation> FinalController::resetQuestion()
{
    // The permission is the one check made here; the status and the number of finals are not
    // looked at.
    if (!allowed(PermissionKeys::manageFinal))
        return std::nullopt;
    return Confirmation{QStringLiteral("确认取消交片吗？"),
                        QStringLiteral("取消后，客户将无法下载精修片。（若交付设置中，精修片下载时机被设置为「确认交片后」）"),
                        [self = QPointer<FinalController>(this)] {
                            if (self)
                                self->resetFinal();
                        }};
}

// Sends at once. Permission, status and count are checked in submitQuestion, so a caller coming
// another way has to check them first.
void FinalController::submitFinal()
{
    _deliver(true);
}

void FinalController::resetFinal()
{
    _deliver(false);
}

void FinalController::_deliver(bool submit)
{
    // The project and its button read again on the write's touched event,
    // whatever the ending.
    auto done = [submit](const Written<NoData> &written) {
        // Captures only the flag, so telling the ending needs nothing from the controller.
        DoneBar::tell(written.ending, submit ? QStringLiteral("已交片") : QStringLiteral("已取消"));
    };
    if (submit)
        ProjectService().submitFinal(pid(), this, done);
    else
        ProjectService().resetFinal(pid(), this, done);
}

// ---- trailers --------------------------------------------------------------

TrailerController::TrailerController(qint64 pid, QObject *parent) : PhotoTabController(pid, parent) {}

TrailerController::~TrailerController() = default;

TrailerController *TrailerController::find(qint64 pid)
{
    return Registry::shared().find<TrailerController>(tagOf(pid));
}

void TrailerController::onInit()
{
    PhotoTabController::onInit();
    listenRefresh([this] { loadPhotos(); });
    listenUpload(Events::uploadTrailerSuccess, [this](const QVariant &photo) {
        if (photo.canConvert<PhotoTrailer>())
            addPhotoItem(photo.value<PhotoTrailer>());
    });
    loadPhotos();
}

qint64 TrailerController::totalCount() const
{
    const ProjectDetailController *d = detail();
    return d ? d->project().trailerPhotoCount : count();
}

// The limit passed in is overridden at offset 0 only: offset 0 with limit 50 asks for 9999, offset
// 9999 with limit 50 asks for 50.
void TrailerController::fetchPage(qint64 offset, qint64 limit, QObject *context, Done<PhotoRecords> done)
{
    // Every trailer with the first read; pages of 50 after that.
    PhotoTrailerService().getList(pid(), offset, offset == 0 ? kFirstLimit : limit, context,
                                  [done = std::move(done)](QList<PhotoTrailer> trailers, const CallStatus &status) {
                                      done(finalTrailerRecords(trailers), status);
                                  });
}

void TrailerController::addPhotoItem(const PhotoTrailer &photo)
{
    appendPhotos({makePhotoRecord(photo)});
}

std::optional<Confirmation> TrailerController::deleteQuestion()
{
    // Trailers fall under the permission for drafts, not the one for finals.
    if (!allowed(PermissionKeys::manageDraft))
        return std::nullopt;
    return finalTrailerDeleteQuestion(this);
}

void TrailerController::removeSelected()
{
    if (selectedIds().isEmpty() || !allowed(PermissionKeys::manageDraft))
        return;
    // Kept apart from the live selection for the same reason as in
    // FinalController::removeSelected.
    const QSet<qint64> sent(selectedIds().cbegin(), selectedIds().cend());
    // The trailers, the project and the storage read again on what the
    // write touched, whatever its ending (a refusal "0103" names those whose
    // copies the customer picked, which stay).
    PhotoTrailerService().remove(pid(), selectedIdText(), this, [this, sent](const Written<NoData> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("已删除"), InfoBarSeverity::success);
            [[fallthrough]];
        case WriteEnding::Settled:
            removePhotos(sent);
            // The service may still have trailers that were not held here, so an emptied list is
            // read again. removePhotos has to run first, or count() would still include the
            // deleted ones.
            if (count() == 0)
                loadPhotos();
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

bool TrailerController::isCopyDimmed() const
{
    // The status test is the reverse of isDeliveryDimmed: with photos present, status 2 leaves
    // copying open and delivery dimmed, and status 3 does the opposite.
    const ProjectDetailController *d = detail();
    return !d || d->project().status >= 3 || d->project().trailerPhotoCount == 0;
}

bool TrailerController::checkCopy() const
{
    if (!allowed(PermissionKeys::manageDraft))
        return false;
    const ProjectDetailController *d = detail();
    // Without a detail controller the status cannot be read, and the copy is refused with the same
    // message as for a submitted project.
    if (!d || d->project().status >= 3) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("复制失败："), QStringLiteral("客户已提交选片"));
        return false;
    }
    if (d->project().trailerPhotoCount == 0) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("复制失败："), QStringLiteral("没有可以复制的照片"));
        return false;
    }
    return true;
}

void TrailerController::readCopyPicks(QObject *context,
                                      std::function<void(std::optional<CopyPicks>, const CallStatus &)> done)
{
    // Names are compared, not ids, because a trailer and the draft it would replace are separate
    // records that meet in their file name. They are collected before the read, so a selection
    // changed meanwhile does not alter the result.
    QSet<QString> copied;
    for (const PhotoRecordPtr &record : selectedPhotos())
        copied.insert(photoOf(*record).originalName);
    PhotoDraftService().getListBySelect(pid(), 0, kFirstLimit, std::nullopt, context,
                                        [copied, done = std::move(done)](QList<PhotoDraft> picks, const CallStatus &status) {
                                            // nullopt stands for a failed read; a CopyPicks with
                                            // empty lists means that no draft is picked.
                                            if (!status.ok())
                                                return done(std::nullopt, status);
                                            CopyPicks out;
                                            for (const PhotoDraft &pick : picks) {
                                                // Several picked drafts may share a name, and the
                                                // first one settles it for both lists. Picks A, B, A
                                                // with trailers A and C selected give picked A, B
                                                // and replaced A.
                                                if (out.picked.contains(pick.originalName))
                                                    continue;
                                                out.picked.append(pick.originalName);
                                                if (copied.contains(pick.originalName))
                                                    out.replaced.append(pick.originalName);
                                            }
                                            done(out, status);
                                        });
}

void TrailerController::copySelected(qint64 action, const QStringList &keep, const QStringList &pickedBefore)
{
    if (selectedIds().isEmpty() || action <= 0)
        return;
    // With A, B and C selected and B in keep, the ids of A and C are sent. The match is by name,
    // so every selected trailer of a kept name is left out.
    QStringList ids;
    for (const PhotoRecordPtr &record : selectedPhotos())
        if (!keep.contains(photoOf(*record).originalName))
            ids.append(QString::number(photoOf(*record).id));
    // Reached when keep covers the whole selection: nothing is sent and the selection stays.
    if (ids.isEmpty()) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("没有可以复制的照片"), {}, InfoBarSeverity::warning);
        return;
    }
    // This tab, the drafts and the project read again on what the copy
    // touched, whatever its ending.
    const auto copyAction = action == 2 ? PhotoTrailerService::CopyAsMustPick : PhotoTrailerService::Copy;
    // Only action 2 becomes CopyAsMustPick; 1 and any larger number make a plain copy.
    PhotoTrailerService().copyToDraft(pid(), ids.join(QLatin1Char(',')), copyAction, this,
                                      [this, pickedBefore](const Written<NoData> &written) {
                                          // A copy that was not carried out leaves the selection
                                          // in place, so the user can try again without picking
                                          // anew.
                                          if (!carriedOut(written.ending))
                                              return;
                                          // The selection the copy was made of is done with.
                                          clearSelect();
                                          // Has to wait for the copy's answer, since the
                                          // comparison needs the picks as the copy left them.
                                          _tellLostPicks(pickedBefore);
                                      });
}

void TrailerController::_tellLostPicks(const QStringList &pickedBefore)
{
    // Without earlier picks none can be lost, which spares the read.
    if (pickedBefore.isEmpty())
        return;
    PhotoDraftService().getListBySelect(pid(), 0, kFirstLimit, std::nullopt, this,
                                        [pickedBefore](QList<PhotoDraft> picks, const CallStatus &status) {
                                            // Going on after a failed read would compare against a
                                            // list that does not show the picks, and names still
                                            // picked could be reported as lost.
                                            if (!status.ok())
                                                return ReadFailedView::showErrorBar(status);
                                            QSet<QString> still;
                                            for (const PhotoDraft &pick : picks)
                                                still.insert(pick.originalName);
                                            // Earlier picks A, B, C and present picks A, C leave B
                                            // to be named. The names keep the order of
                                            // pickedBefore.
                                            QStringList lost;
                                            for (const QString &name : pickedBefore)
                                                if (!still.contains(name))
                                                    lost.append(name);
                                            if (!lost.isEmpty())
                                                ViewUtil::showGlobalInfoBar(QStringLiteral("以下底片已不再是客户已选："),
                                                                            lost.join(QStringLiteral("、")),
                                                                            InfoBarSeverity::warning);
                                        });
}

} // namespace vantrel
