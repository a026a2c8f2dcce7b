#pragma once

#include <functional>

class QByteArray;
class QNetworkAccessManager;
class QObject;
class QNetworkReply;
class QNetworkRequest;

namespace vantrel {

// The application's one network access manager, made on first use on the
// main thread and owned by the application object: the services, the image
// cache and the cloud upload client share its connections. Redirects are not
// followed unless a request asks for it.
QNetworkAccessManager *networkAccess();

// Sends a request that is not a plain read (POST, PUT, DELETE ...) so that
// it reaches the server at most once.
//
// Qt's HTTP layer sends a request a second time by itself when its
// connection closes before the answer, even when the server had read it
// whole: meant for a kept-alive connection that the server closed while it
// sat idle, it would pay or create twice behind a proxy that drops a slow
// answer. Here the body goes out unbuffered from a device that cannot be
// rewound, with its length set, so such a loss ends the reply with an error
// (RemoteHostClosedError or ContentReSendError) instead of a second send;
// an empty body goes the same way. And since the idle connection may be the
// stale one, the request never rides it: it goes through a companion manager
// of `manager` whose connections carry only these requests over HTTP/1.1,
// each asking with "Connection: close" for a connection of its own that ends
// with its answer.
//
// The caller owns the reply as with any QNetworkAccessManager call; the
// body device is its child.
QNetworkReply *sendOnce(QNetworkAccessManager *manager, QNetworkRequest request, const QByteArray &verb,
                        const QByteArray &body);

// A GET that reaches the server at most once and still rides the kept-alive
// connections of `manager`: when its connection closes before the answer,
// the reply ends with an error instead of Qt's own second send, so the
// caller's single repeat is the only one. Goes out with an empty body
// ("Content-Length: 0") for that.
QNetworkReply *getOnce(QNetworkAccessManager *manager, const QNetworkRequest &request);

// A thread of its own for the large transfers (photos put into cloud
// storage). Qt's HTTP layer asks the thread that sent a request for its body
// 16 KB at a time and copies each piece there: a photo of 6 MB put from the
// UI thread would cost the window some 800 calls, and their copies and frees
// would contend with every worker for the allocator. Runs `work` on that
// thread, in order, with the thread's own manager (set up as networkAccess())
// and an object of the thread to own what the work makes. The thread starts on
// first use and ends with the application, aborting what is still in flight.
void onTransferThread(std::function<void(QNetworkAccessManager *manager, QObject *owner)> work);

} // namespace vantrel
