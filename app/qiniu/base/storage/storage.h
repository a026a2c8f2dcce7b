#pragma once

#include "qiniu/base/storage/config/config.h"
#include "qiniu/base/storage/methods/put/put_options.h"
#include "qiniu/base/storage/methods/put/put_response.h"
#include "qiniu/base/storage/outcome.h"
#include "qiniu/base/storage/task/request_task_manager.h"

#include <QObject>

#include <functional>
#include <memory>

namespace vantrel {

// The cloud storage client of one put: its own Config (upload hosts, frozen
// hosts, resume cache, transport) and task manager. Data shorter than
// 4 MiB, or any data with forceSingleRequest, goes by one form upload;
// the rest by the multipart upload.
//
// The answer runs on the event loop, never before the put call returns,
// and never once the context is gone. Destroying the Storage abandons its
// puts without an answer; delete it with deleteLater() from a listener.
class Storage : public QObject
{
public:
    using PutCallback = std::function<void(const Outcome<PutResponse> &)>;

    static constexpr qint64 kMultipartThreshold = 4 * 1024 * 1024;

    explicit Storage(QObject *parent = nullptr);
    ~Storage() override;

    Config &config() { return *_config; }
    RequestTaskManager &taskManager() { return *_taskManager; }

    void putBytes(const QByteArray &bytes, const QString &token, const PutOptions &options, QObject *context = nullptr,
                  PutCallback done = {});
    // The file's length is read now; a file that cannot be measured fails
    // at once, before any status is sent.
    void putFile(const QString &path, const QString &token, const PutOptions &options, QObject *context = nullptr,
                 PutCallback done = {});

private:
    template <typename Made>
    void _run(Made *task, QObject *context, PutCallback done);

    // Declared in this order so the tasks go before the transport they use.
    std::unique_ptr<Config> _config;
    std::unique_ptr<RequestTaskManager> _taskManager;
};

} // namespace vantrel
