#pragma once

#include "controller/photo/photo_tab_controller.h"
#include "widget/confirmation.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace vantrel {

// The finals tab ("精修片") of one open project: the finals read page by
// page, uploads appended, deletion, the cover and the delivery ("交片")
// and its withdrawal. The status itself is the backend's: a delivery
// announces "projectUpdated" and the project page reads the project again.
// Registered under "id-" + project id.
class FinalController : public PhotoTabController
{
    Q_OBJECT
public:
    explicit FinalController(qint64 pid, QObject *parent = nullptr);
    ~FinalController() override;

    static FinalController *find(qint64 pid);

    void onInit() override;
    qint64 totalCount() const;

    void addPhotoItem(const PhotoFinal &photo);
    // The question before deleting the selection ("确定删除吗？"); none
    // without "manageFinal".
    std::optional<Confirmation> deleteQuestion();
    // The deletion itself, without asking.
    void removeSelected();
    void setCover() { PhotoTabController::setCover(PermissionKeys::manageFinal); }

    // The upload tile: "manageFinal", then a status above 2 ("客户尚未提交选片"
    // on `context` otherwise). A drop asks for the permission only.
    bool mayUpload(QWidget *context) const;
    // "确认交片" is dimmed below status 3 or without finals, yet clickable.
    bool isDeliveryDimmed() const;
    // "确认交片": the checks in order ("manageFinal", status, finals, each
    // told on `context`), then the question before the delivery; "取消交片"
    // the same for the withdrawal. None when a check fails.
    std::optional<Confirmation> submitQuestion(QWidget *context);
    std::optional<Confirmation> resetQuestion();
    // Behind the write's wait; a second press while one is on its way sends
    // nothing.
    void submitFinal();
    void resetFinal();

protected:
    void fetchPage(qint64 offset, qint64 limit, QObject *context, Done<PhotoRecords> done) override;

private:
    void _deliver(bool submit);
};

// The trailers tab ("预告片"): every trailer read at once, then pages of 50;
// uploads, deletion, the cover and the copy into the drafts.
// Registered under "id-" + project id.
class TrailerController : public PhotoTabController
{
    Q_OBJECT
public:
    static constexpr int kFirstLimit = 9999;

    explicit TrailerController(qint64 pid, QObject *parent = nullptr);
    ~TrailerController() override;

    static TrailerController *find(qint64 pid);

    void onInit() override;
    qint64 totalCount() const;

    void addPhotoItem(const PhotoTrailer &photo);
    // The question before deleting the selection; none without "manageDraft".
    std::optional<Confirmation> deleteQuestion();
    void removeSelected();
    void setCover() { PhotoTabController::setCover(PermissionKeys::manageDraft); }

    // The copy button and menu entry: "manageDraft", status 3 or more
    // ("客户已提交选片"), no trailers ("没有可以复制的照片").
    bool checkCopy() const;
    bool isCopyDimmed() const;
    // The customer's picks as a copy of the selection meets them: every
    // picked draft's name, and those a copy would replace (a draft of the
    // same file name).
    struct CopyPicks
    {
        QStringList picked;
        QStringList replaced;
    };
    // Reads the picks now; none, with the failed call, when they could not
    // be read.
    void readCopyPicks(QObject *context, std::function<void(std::optional<CopyPicks>, const CallStatus &)> done);
    // The copy of the selection (1 copy, 2 copy as must-pick); the tab asks
    // for the action first. A copy in flight is not sent twice. Trailers
    // named in `keep` are left out: the drafts of those names stay as the
    // customer picked them. Once the copy has ended the picks are read
    // again, and a draft of `pickedBefore` no longer picked is named on
    // screen.
    void copySelected(qint64 action, const QStringList &keep = {}, const QStringList &pickedBefore = {});

protected:
    void fetchPage(qint64 offset, qint64 limit, QObject *context, Done<PhotoRecords> done) override;

private:
    void _tellLostPicks(const QStringList &pickedBefore);
};

} // namespace vantrel
