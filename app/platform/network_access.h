#pragma once

class QNetworkAccessManager;

namespace vantrel {

// The application's one network access manager, made on first use on the
// main thread and owned by the application object: the services, the image
// cache and the cloud upload client share its connections. Redirects are not
// followed unless a request asks for it.
QNetworkAccessManager *networkAccess();

} // namespace vantrel
