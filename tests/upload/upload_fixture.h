#pragma once

// The upload queue against the in-process stand-in: a signed-in studio, a
// fresh project, tiny photos made on disk, and a queue whose puts go to
// the stand-in's cloud storage.

#include "controller/upload/upload_controller.h"
#include "controller/upload/upload_item.h"
#include "support/service_fixture.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vantrel::test {

class UploadFixture : public standin::ServiceFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new standard project of the demo studio.
    UploadTarget createProject(const QString &title);
    // The demo studio's first portfolio or package ("portfolio", "combo").
    UploadTarget showcaseItem(const char *kind);

    // A small JPEG (or PNG by its name) in the test's folder.
    QString makePhoto(const QString &name, int width = 48, int height = 32);
    UploadItemPtr makeItem(int type, const UploadTarget &target, const QString &name, int quality = 90);
    QList<UploadItemPtr> makeDrafts(const UploadTarget &target, int count, const QString &prefix = "IMG_");

    // A started queue (token fetched, timers running) whose puts go to the stand-in.
    void startQueue();
    UploadController &queue() { return *_queue; }
    // Waits until no item is waiting or active.
    bool waitSettled(int timeoutMs = 20000);

    // Photos of the kind registered for the owner, by name: name -> count.
    QHash<QString, int> registeredDrafts(qint64 pid, int kind = 1);
    // Requests the queue's puts sent to the cloud.
    int putsStarted() const { return _putsStarted; }

    QTemporaryDir dir;

private:
    std::unique_ptr<UploadController> _queue;
    int _putsStarted = 0;
};

} // namespace vantrel::test
