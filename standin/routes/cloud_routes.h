#pragma once

#include <QByteArray>

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// The cloud object storage: the backend's upload token ("/qiniu/token"),
// the region query that names the upload domains, the form upload that
// checks the token and stores the object, and the CDN that serves stored
// objects and the seed's pictures, as thumbnails when the query asks for an
// image view ("?imageView2/2/w/400/q/90!/format/webp").
class CloudRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);

    // The content hash the upload answers: URL-safe Base64 of the byte 0x16
    // followed by the SHA-1 of the content, as the vendor's etag of a small
    // object.
    static QByteArray contentHash(const QByteArray &bytes);
};

} // namespace vantrel::standin
