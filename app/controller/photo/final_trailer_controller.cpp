#include "controller/photo/final_trailer_controller.h"

#include "controller/project/project_detail_controller.h"
#include "platform/registry.h"
#include "service/photo_draft_service.h"
#include "service/photo_final_service.h"
#include "service/photo_trailer_service.h"
#include "service/project_service.h"
#include "service/error_bar.h"
#include "service/write_outcome.h"
#include "widget/view_util.h"
#include "widget/write_told.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>

namespace vantrel {

namespace {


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
    return {QStringLiteral("确定删除吗？"), QStringLiteral("注意：删除后无法找回！"),
            [guard = QPointer<T>(controller)] {
                if (guard)
                    guard->removeSelected();
            }};
}

void finalTrailerAnnounce(qint64 pid, bool storage)
{
    bus().emitEvent(Events::projectUpdated, QVariantMap{{QStringLiteral("value"), pid}});
    if (storage)
        bus().emitEvent(Events::storageUpdated);
}

// How a write that answered with a whole Result ended: the call's own status
// when it failed (an unknown outcome stays unknown), else the backend's
// refusal in the answer.
CallStatus resultEnding(const Result<bool> &result, const CallStatus &status)
{
    return status.ok() ? CallStatus::refused(result.code, result.message) : status;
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
        if (photo.canConvert<PhotoFinal>())
            addPhotoItem(photo.value<PhotoFinal>());
    });
    loadPhotos();
}

qint64 FinalController::totalCount() const
{
    const ProjectDetailController *d = detail();
    return d ? d->project().finalPhotoCount : count();
}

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
    if (selectedIds().isEmpty() || _removing || !allowed(PermissionKeys::manageFinal))
        return;
    _removing = true;
    const QSet<qint64> sent(selectedIds().cbegin(), selectedIds().cend());
    const DialogHandle loading = ViewUtil::showLoading();
    PhotoFinalService().remove(pid(), selectedIdText(), this, [this, sent, loading](Result<bool> result,
                                                                                   const CallStatus &status) {
        _removing = false;
        ViewUtil::hideLoading(loading);
        if (!result.data.value_or(false)) {
            // Perhaps deleted after all: told as such, and the list read again.
            ErrorBar::standard().show(resultEnding(result, status));
            WriteOutcome::reread(status, this, [this] {
                loadPhotos();
                finalTrailerAnnounce(pid(), true);
            });
            return;
        }
        removePhotos(sent);
        finalTrailerAnnounce(pid(), true);
        ViewUtil::showGlobalInfoBar(QStringLiteral("已删除"), {}, InfoBarSeverity::success);
    });
}

bool FinalController::mayUpload(QWidget *context) const
{
    if (!allowed(PermissionKeys::manageFinal))
        return false;
    const ProjectDetailController *d = detail();
    if (!d || d->project().status <= 2) {
        ViewUtil::showInfoBar(context, QStringLiteral("客户尚未提交选片"));
        return false;
    }
    return true;
}

bool FinalController::isDeliveryDimmed() const
{
    const ProjectDetailController *d = detail();
    return !d || d->project().status < 3 || d->project().finalPhotoCount == 0;
}

std::optional<Confirmation> FinalController::submitQuestion(QWidget *context)
{
    if (!allowed(PermissionKeys::manageFinal))
        return std::nullopt;
    const ProjectDetailController *d = detail();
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
    if (!allowed(PermissionKeys::manageFinal))
        return std::nullopt;
    return Confirmation{QStringLiteral("确认取消交片吗？"),
                        QStringLiteral("取消后，客户将无法下载精修片。（若交付设置中，精修片下载时机被设置为「确认交片后」）"),
                        [self = QPointer<FinalController>(this)] {
                            if (self)
                                self->resetFinal();
                        }};
}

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
        WriteTold::success(written.ending, submit ? QStringLiteral("已交片") : QStringLiteral("已取消"));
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
    if (!allowed(PermissionKeys::manageDraft))
        return std::nullopt;
    return finalTrailerDeleteQuestion(this);
}

void TrailerController::removeSelected()
{
    if (selectedIds().isEmpty() || _removing || !allowed(PermissionKeys::manageDraft))
        return;
    _removing = true;
    const QSet<qint64> sent(selectedIds().cbegin(), selectedIds().cend());
    const DialogHandle loading = ViewUtil::showLoading();
    PhotoTrailerService().remove(pid(), selectedIdText(), this, [this, sent, loading](Result<bool> result,
                                                                                     const CallStatus &status) {
        _removing = false;
        ViewUtil::hideLoading(loading);
        if (result.code == QLatin1String("0000")) {
            removePhotos(sent);
            if (count() == 0)
                loadPhotos();
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("已删除"), InfoBarSeverity::success);
        } else if (result.code == QLatin1String("0103")) {
            // Some stayed: what is left is read again rather than guessed.
            clearSelect();
            loadPhotos();
            ViewUtil::showGlobalInfoBar(QStringLiteral("部分成功："), result.message, InfoBarSeverity::warning);
        } else {
            ErrorBar::titled(QStringLiteral("删除失败：")).show(resultEnding(result, status));
            WriteOutcome::reread(status, this, [this] {
                clearSelect();
                loadPhotos();
                finalTrailerAnnounce(pid(), true);
            });
            return;
        }
        finalTrailerAnnounce(pid(), true);
    });
}

bool TrailerController::isCopyDimmed() const
{
    const ProjectDetailController *d = detail();
    return !d || d->project().status >= 3 || d->project().trailerPhotoCount == 0;
}

bool TrailerController::checkCopy() const
{
    if (!allowed(PermissionKeys::manageDraft))
        return false;
    const ProjectDetailController *d = detail();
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

void TrailerController::replacedPicks(std::function<void(std::optional<QStringList> names)> done)
{
    QSet<QString> copied;
    for (const PhotoRecordPtr &record : selectedPhotos())
        copied.insert(photoOf(*record).originalName);
    PhotoDraftService().getListBySelect(pid(), 0, kFirstLimit, std::nullopt, this,
                                        [copied, done = std::move(done)](QList<PhotoDraft> picks, const CallStatus &status) {
                                            if (!status.ok())
                                                return done(std::nullopt);
                                            QStringList names;
                                            for (const PhotoDraft &pick : picks)
                                                if (copied.contains(pick.originalName) && !names.contains(pick.originalName))
                                                    names.append(pick.originalName);
                                            done(names);
                                        });
}

void TrailerController::copySelected(qint64 action, const QStringList &keep)
{
    if (selectedIds().isEmpty() || _copying || action <= 0)
        return;
    QStringList ids;
    for (const PhotoRecordPtr &record : selectedPhotos())
        if (!keep.contains(photoOf(*record).originalName))
            ids.append(QString::number(photoOf(*record).id));
    if (ids.isEmpty()) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("没有可以复制的照片"), {}, InfoBarSeverity::warning);
        return;
    }
    _copying = true;
    const DialogHandle loading = ViewUtil::showLoading();
    const auto copyAction = action == 2 ? PhotoTrailerService::CopyAsMustPick : PhotoTrailerService::Copy;
    PhotoTrailerService().copyToDraft(pid(), ids.join(QLatin1Char(',')), copyAction, this,
                                      [this, loading](Result<bool> result, const CallStatus &status) {
                                          _copying = false;
                                          ViewUtil::hideLoading(loading);
                                          if (result.code != QLatin1String("0000")) {
                                              ErrorBar::standard().show(resultEnding(result, status));
                                              // Perhaps copied: this tab and the drafts read again.
                                              WriteOutcome::reread(status, this, [this] {
                                                  bus().emitEvent(Events::refreshProject, pid());
                                              });
                                              return;
                                          }
                                          finalTrailerAnnounce(pid(), true);
                                          // Reloads this tab and the drafts tab.
                                          bus().emitEvent(Events::refreshProject, pid());
                                      });
}

} // namespace vantrel
