#pragma once

#include "qiniu/base/storage/config/config.h"
#include "qiniu/base/storage/error/storage_error.h"
#include "qiniu/base/storage/error/transport_error.h"
#include "qiniu/base/storage/http/http_client.h"
#include "qiniu/base/storage/task/request_task_controller.h"
#include "qiniu/base/storage/task/task.h"
#include "qiniu/base/storage/task/task_manager.h"

#include <memory>

namespace vantrel {

// The fixed identifier the client sends as its User-Agent.
inline constexpr const char *kUploadUserAgent = "VantrelUploader";

// Installs the common request hook: status Request, the controller's cancel
// token, send progress, the User-Agent and a default content type.
void installRequestHook(HttpClient &client, RequestTaskController *controller, std::function<void(double)> onProgress);

// A task that sends storage requests: it reports to its controller,
// retries transport failures that are worth it (up to the config's limit,
// at once, freezing a host that answered it is busy) and turns every final
// failure into the error its caller sees.
template <typename T>
class RequestTask : public Task<T>
{
public:
    explicit RequestTask(std::shared_ptr<RequestTaskController> controller) : _controller(std::move(controller)) {}

    void attachConfig(Config *config) override { _config = config; }
    Config *config() const { return _config; }
    const std::shared_ptr<RequestTaskController> &controller() const { return _controller; }
    int retryCount() const { return _retryCount; }
    bool isRetrying() const { return _retrying; }

protected:
    HttpClient &client() { return _client; }

    // Asks the host provider for an upload host of the bucket, builds the
    // request for it and sends it through this task's client. done gets the
    // host provider's failure or the answer; it never runs once the task is gone.
    void sendToUpHost(const QString &accessKey, const QString &bucket, std::function<HttpRequest(const QString &)> build,
                      std::function<void(Outcome<HttpResponse>)> done)
    {
        QPointer<RequestTask> guard(this);
        _config->hostProvider()->getUpHost(
            accessKey, bucket, this, [guard, build = std::move(build), done = std::move(done)](Outcome<QString> host) {
                if (!guard)
                    return;
                if (!host.ok()) {
                    done(Outcome<HttpResponse>::failure(host.error()));
                    return;
                }
                guard->_client.send(build(host.value()), guard, done);
            });
    }

    // An answer handler that resolves with parse(body), or with the failure.
    static std::function<void(Outcome<HttpResponse>)> resolveWith(typename Task<T>::Resolve resolve,
                                                                 Outcome<T> (*parse)(const QByteArray &))
    {
        return [resolve = std::move(resolve), parse](Outcome<HttpResponse> answer) {
            if (!answer.ok())
                resolve(Outcome<T>::failure(answer.error()));
            else
                resolve(parse(answer.value().body));
        };
    }

    void notifyStatus(StorageStatus status) const
    {
        if (_controller)
            _controller->notifyStatusListeners(status);
    }
    void notifyProgress(double fraction) const
    {
        if (_controller)
            _controller->notifyProgressListeners(fraction);
    }
    void notifySendProgress(double fraction) const
    {
        if (_controller)
            _controller->notifySendProgressListeners(fraction);
    }

    // The common start; concrete tasks do their own preparation first.
    ErrorPtr preStart() override
    {
        if (_controller && _controller->isCancelled())
            return StorageError::make(StorageErrorType::CANCEL);
        notifyStatus(StorageStatus::Init);
        notifyProgress(0.001);
        _retryLimit = _config ? _config->retryLimit() : Config::kRetryLimit;
        if (_config) {
            _client.setTransport(_config->httpClientAdapter());
            _client.setIdleTimeout(_config->idleTimeoutMs());
        }
        QPointer<RequestTask> guard(this);
        installRequestHook(_client, _controller.get(), [guard](double fraction) {
            if (guard)
                guard->onSendProgress(fraction);
        });
        return nullptr;
    }

    ErrorPtr preRestart() override
    {
        _retrying = _retryCount > 0;
        notifyStatus(StorageStatus::Retry);
        return nullptr;
    }

    virtual void onSendProgress(double fraction)
    {
        notifySendProgress(fraction);
        notifyProgress(fraction * 0.99);
    }

    void postReceive(T result) override
    {
        notifyStatus(StorageStatus::Success);
        notifyProgress(1);
        removeTaskFromManager(this);
        Task<T>::postReceive(std::move(result));
    }

    void postError(ErrorPtr failure) override
    {
        switch (failure->kind()) {
        case QiniuError::Kind::Transport: {
            const auto &transport = static_cast<const TransportError &>(*failure);
            if (transport.isWorthRetry()) {
                if (transport.freezesHost() && _config)
                    _config->hostProvider()->freezeHost(transport.url());
                if (_retryCount < _retryLimit && this->manager()) {
                    ++_retryCount;
                    this->manager()->restartTask(this);
                    return;
                }
            }
            notifyStatus(transport.cancelled() ? StorageStatus::Cancel : StorageStatus::Error);
            Task<T>::postError(StorageError::fromTransport(failure));
            return;
        }
        case QiniuError::Kind::Storage: {
            const auto &storage = static_cast<const StorageError &>(*failure);
            notifyStatus(storage.type() == StorageErrorType::CANCEL ? StorageStatus::Cancel : StorageStatus::Error);
            Task<T>::postError(failure);
            return;
        }
        case QiniuError::Kind::Program:
            notifyStatus(StorageStatus::Error);
            Task<T>::postError(StorageError::fromProgramError(failure));
            return;
        default:
            notifyStatus(StorageStatus::Error);
            Task<T>::postError(failure);
            return;
        }
    }

private:
    std::shared_ptr<RequestTaskController> _controller;
    Config *_config = nullptr;
    HttpClient _client;
    int _retryCount = 0;
    int _retryLimit = Config::kRetryLimit;
    bool _retrying = false;
};

} // namespace vantrel
