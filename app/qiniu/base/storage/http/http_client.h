#pragma once

#include "qiniu/base/storage/http/http_request.h"
#include "qiniu/base/storage/http/http_response.h"
#include "qiniu/base/storage/outcome.h"

#include <QObject>

#include <functional>

class QNetworkAccessManager;

namespace vantrel {

// Sends the upload client's requests over a shared transport. An answer
// outside 2xx, a time-out, a connection failure or a cancellation comes back
// as a TransportError. A request that transfers nothing for the idle time
// (no connection, no bytes sent or received) is abandoned as a time-out.
// Redirects are not followed. Every request but a plain read goes out at
// most once (see sendOnce): a connection closed before the answer is a
// Connection failure of that request, never a silent second send.
//
// The requests travel on the transfer thread (onTransferThread), through its
// manager, which is set up as the application's: the network layer
// pulls a body through the thread that owns the reply, 16 KB at a time, which
// for the photos of an upload would be hundreds of calls on the UI thread.
// The callbacks still run on the sender's (the UI) thread.
class HttpClient
{
public:
    using RequestHook = std::function<void(HttpRequest &)>;
    using Done = std::function<void(Outcome<HttpResponse>)>;

    static constexpr int kDefaultIdleTimeoutMs = 30000;

    // Without a transport every request fails.
    void setTransport(QNetworkAccessManager *transport) { _transport = transport; }
    QNetworkAccessManager *transport() const { return _transport; }
    // Runs before every request this client sends.
    void setRequestHook(RequestHook hook) { _hook = std::move(hook); }
    void setIdleTimeout(int ms) { _idleTimeoutMs = ms; }
    int idleTimeout() const { return _idleTimeoutMs; }

    // done runs on the event loop, never before send returns, and never once
    // context is gone; destroying the context aborts the request.
    void send(HttpRequest request, QObject *context, Done done) const;

private:
    QNetworkAccessManager *_transport = nullptr;
    RequestHook _hook;
    int _idleTimeoutMs = kDefaultIdleTimeoutMs;
};

} // namespace vantrel
