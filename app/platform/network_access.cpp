#include "platform/network_access.h"

#include "platform/background_work.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

#include <cstring>
#include <utility>

namespace vantrel {

namespace {

// A body that is read once, from its start to its end, and cannot go back:
// the network layer can send it only once.
class OnceBody : public QIODevice
{
public:
    explicit OnceBody(QByteArray bytes)
        : _bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return (_bytes.size() - _read) + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return _read >= _bytes.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 left = _bytes.size() - _read;
        if (left <= 0)
            return -1; // the end: a sequential device says so with -1, not 0
        const qint64 count = qMin(left, maxSize);
        std::memcpy(data, _bytes.constData() + _read, size_t(count));
        _read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _bytes;
    qint64 _read = 0;
};

// The companion of a manager that carries the requests sent once.
QNetworkAccessManager *onceCompanion(QNetworkAccessManager *manager)
{
    static const char *const name = "vantrel-send-once";
    auto *companion = manager->findChild<QNetworkAccessManager *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!companion) {
        companion = new QNetworkAccessManager(manager);
        companion->setObjectName(QLatin1String(name));
        companion->setRedirectPolicy(manager->redirectPolicy());
        companion->setProxy(manager->proxy());
        companion->setTransferTimeout(manager->transferTimeout());
    }
    return companion;
}

// The transfer thread and the object that lives on it (the parent of its
// manager and of its replies).
struct TransferThread
{
    QThread thread;
    QObject *owner = nullptr;
    QNetworkAccessManager *manager = nullptr;
};

TransferThread *transferShared = nullptr;
bool transferEnded = false;

TransferThread *transferThread()
{
    if (transferShared || transferEnded)
        return transferShared;
    transferShared = new TransferThread;
    transferShared->thread.setObjectName(QStringLiteral("vantrel-transfers"));
    transferShared->owner = new QObject;
    QNetworkAccessManager *model = networkAccess();
    transferShared->manager = new QNetworkAccessManager(transferShared->owner);
    transferShared->manager->setRedirectPolicy(model->redirectPolicy());
    transferShared->manager->setProxy(model->proxy());
    transferShared->manager->setTransferTimeout(model->transferTimeout());
    transferShared->owner->moveToThread(&transferShared->thread);
    transferShared->thread.start();
    // Sending runs as fast as the line takes it: long work that yields to the window.
    QMetaObject::invokeMethod(transferShared->owner, [] { BackgroundWork::lowerThisThread(); }, Qt::QueuedConnection);
    qAddPostRoutine([] {
        TransferThread *shared = std::exchange(transferShared, nullptr);
        transferEnded = true;
        // Everything of the thread (the manager, replies in flight) goes on it.
        QMetaObject::invokeMethod(shared->owner, [owner = shared->owner] { delete owner; }, Qt::BlockingQueuedConnection);
        shared->thread.quit();
        shared->thread.wait();
        delete shared;
    });
    return transferShared;
}

} // namespace

void onTransferThread(std::function<void(QNetworkAccessManager *, QObject *)> work)
{
    TransferThread *shared = transferThread();
    if (!shared)
        return; // the application has ended
    QMetaObject::invokeMethod(
        shared->owner, [shared, work = std::move(work)] { work(shared->manager, shared->owner); },
        Qt::QueuedConnection);
}

QNetworkAccessManager *networkAccess()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // The manager ends its network thread while the application still
        // exists: as the application's child it would go only after it, and
        // a last event of that thread then found no application (a crash
        // on quitting).
        qAddPostRoutine([] { delete manager.data(); });
    }
    return manager;
}

namespace {

// The request with a body that the network layer cannot send a second time.
QNetworkReply *sendWithOnceBody(QNetworkAccessManager *manager, QNetworkRequest request, const QByteArray &verb,
                                const QByteArray &body)
{
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *device = new OnceBody(body);
    QNetworkReply *reply = manager->sendCustomRequest(request, verb, device);
    device->setParent(reply);
    return reply;
}

} // namespace

QNetworkReply *sendOnce(QNetworkAccessManager *manager, QNetworkRequest request, const QByteArray &verb,
                        const QByteArray &body)
{
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Connection", "close");
    return sendWithOnceBody(onceCompanion(manager), request, verb, body);
}

QNetworkReply *getOnce(QNetworkAccessManager *manager, const QNetworkRequest &request)
{
    return sendWithOnceBody(manager, request, "GET", {});
}

} // namespace vantrel
