/*
 * Plays the cloud storage from token to download. A signed-in client gets an upload token, asks
 * for the upload hosts and posts a form; the upload verifies that token against the same clock and
 * bucket, then puts the bytes into the object store under a key. Downloads take the key from the
 * path, try the store first and then a chain of generators that fill in demo content. Storage
 * replies carry a bare error object with a status, while the token route answers through the
 * success reply.
 */
#include "routes/cloud_routes.h"

#include "cdn/cdn_pictures.h"
#include "cdn/image_view.h"
#include "routes/customer_template.h"
#include "routes/project_setting_routes.h"
#include "routes/route_module.h"
#include "clock.h"
#include "cloud_settings.h"
#include "multipart_form.h"
#include "object_store.h"
#include "route_table.h"
#include "stand_in_context.h"
#include "upload_tokens.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <zip.h>

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;

// The vendor's limit on the length of an object key, in UTF-8 bytes.
constexpr qsizetype maxKeyBytes = 750;

RouteReply storageError(int status, const char *message)
{
    return RouteReply::json(status, {{"error", message}});
}

// The type follows the key's suffix alone, in either case, and never the bytes: "a/IMG.JPG" gives
// image/jpeg. A key that is a content hash has no dot, so it is served as
// application/octet-stream.
QByteArray contentTypeOf(const QString &key)
{
    const QString suffix = QFileInfo(key).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("wav"))
        return "audio/wav";
    return "application/octet-stream";
}

// Checks run from the form to the token to the key, and the store is touched only after the last
// one, so a refused upload leaves nothing behind.
RouteReply upload(StandInContext &context, const RouteRequest &request)
{
    const auto form = MultipartForm::parse(request.raw.header("content-type"), request.raw.body);
    if (!form)
        return storageError(400, "invalid multipart form");
    const MultipartForm::Part *file = form->part("file");
    const MultipartForm::Part *token = form->part("token");
    if (!file)
        return storageError(400, "file is missing");
    if (!token)
        return storageError(401, "token is missing");

    QString reason;
    const auto grant = context.uploadTokens.verify(QString::fromUtf8(token->data), context.clock.nowSeconds(), &reason);
    if (!grant)
        return storageError(401, reason.toUtf8().constData());
    // A valid token counts only for the bucket it names; this is the same answer regionQuery gives
    // for an unknown bucket.
    if (grant->bucket != context.cloud.bucket)
        return storageError(631, "no such bucket");

    const MultipartForm::Part *keyPart = form->part("key");
    const QByteArray hash = CloudRoutes::contentHash(file->data);
    QString key;
    // A token scoped to one key allows just that key, while a token without one leaves the choice
    // to the client.
    if (keyPart) {
        key = QString::fromUtf8(keyPart->data);
        if (grant->key && *grant->key != key)
            return storageError(403, "key doesn't match with scope");
    } else {
        // Without a key the scope's key is used, else the content hash.
        key = grant->key.value_or(QString::fromLatin1(hash));
    }
    // The limit counts UTF-8 bytes, not characters: 250 Chinese characters of three bytes each
    // make 750 and pass, 251 make 753 and fail.
    if (key.isEmpty() || key.toUtf8().size() > maxKeyBytes)
        return storageError(400, "invalid key");

    // The store's own reason goes to the log only; the client gets a fixed text.
    QString error;
    if (!context.objects.put(key, file->data, &error)) {
        qWarning().noquote() << "standin: cannot store an object:" << error;
        return storageError(500, "cannot store the object");
    }
    return RouteReply::json(200, {{"key", key.toStdString()}, {"hash", hash.toStdString()}});
}

// "分片示例文件.zip", the extraction tool's example: a real archive holding
// "示例.txt" with names split by commas and line ends, made on first ask.
std::optional<QByteArray> filterExample(ObjectStore &objects, const QString &requested)
{
    // The key may arrive plain or percent-encoded, so both forms are compared, but the archive is
    // stored under the plain one.
    const QString key = QStringLiteral("分片示例文件.zip");
    if (requested != key && QUrl::fromPercentEncoding(requested.toUtf8()) != key)
        return std::nullopt;
    if (auto stored = objects.get(key))
        return stored;
    // The directory and the archive in it are deleted on return, so the bytes must be read into
    // memory before that.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("example.zip")));
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return std::nullopt;
    // The text is static and passed with a free flag of 0, so libzip neither copies nor frees it
    // and reads it only in zip_close. The size leaves out the closing NUL, which would otherwise
    // end up in the text file.
    static const char text[] = "IMG_0001.JPG,IMG_0002.JPG,IMG_0003.JPG\nIMG_0010.CR2\nDSC_0021.NEF，DSC_0022.NEF\n";
    zip_source_t *source = zip_source_buffer(archive, text, sizeof text - 1, 0);
    // Once added, the source belongs to the archive; it is freed here only because adding it
    // failed, and freeing a null source does nothing.
    if (!source || zip_file_add(archive, "示例.txt", source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        zip_discard(archive);
        return std::nullopt;
    }
    // The file is written only by this call, so reading has to wait for it. A failed close leaves
    // the archive open, hence the discard.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return std::nullopt;
    }
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The result is not checked: if storing fails, this request still gets its bytes and the next
    // one builds the archive again.
    objects.put(key, bytes, nullptr);
    return bytes;
}

// A stored object, or a declared picture made on first ask; with an image
// view in the query, its thumbnail. A query that asks for no view (a cache
// buster) serves the original, and so does a view of an object that is no
// picture.
RouteReply serve(StandInContext &context, const RouteRequest &request)
{
    // What follows the prefix is the key, so "<prefix>a/b.jpg" asks for "a/b.jpg". The sources
    // below are tried in order and each runs only while nothing was found, so a stored object wins
    // over generated content with the same key.
    const QString key = request.raw.path.mid(context.cloud.cdnPrefix.size());
    auto bytes = key.isEmpty() ? std::nullopt : context.objects.get(key);
    if (!bytes && !key.isEmpty())
        bytes = CdnPictures::materialise(context.database, context.objects, key);
    if (!bytes)
        bytes = ProjectSettingRoutes::song(key);
    if (!bytes && !key.isEmpty())
        bytes = CustomerTemplate::materialise(context.objects, key);
    if (!bytes && !key.isEmpty())
        bytes = filterExample(context.objects, key);
    if (!bytes)
        return storageError(404, "no such file or directory");
    QString error;
    // Parsing has three outcomes: an error text gives 400, a view gives a thumbnail, and neither
    // means the original is served.
    const auto view = ImageView::parse(QUrl::fromPercentEncoding(request.raw.query), &error);
    if (!error.isEmpty())
        return storageError(400, error.toUtf8().constData());
    if (view) {
        if (const auto thumbnail = view->apply(*bytes))
            return RouteReply::bytes(200, thumbnail->contentType, thumbnail->bytes);
    }
    return RouteReply::bytes(200, contentTypeOf(key), *bytes);
}

// The upload hosts of the bucket, as the storage's region query answers.
RouteReply regionQuery(StandInContext &context, const RouteRequest &request)
{
    if (request.text(QStringLiteral("ak")) != context.uploadTokens.accessKey()
        || request.text(QStringLiteral("bucket")) != context.cloud.bucket)
        return storageError(631, "no such bucket");
    Json domains = Json::array();
    for (const QString &domain : std::as_const(context.cloud.uploadDomains))
        domains.push_back(domain.toStdString());
    return RouteReply::json(
        200, {{"hosts", Json::array({{{"region", "z0"}, {"ttl", 86400}, {"up", {{"domains", domains}}}}})}});
}

RouteReply qiniuToken(StandInContext &context, const RouteRequest &)
{
    // The deadline is an absolute time in seconds: at clock 1000 with a lifetime of 3600 it is
    // 4600.
    const qint64 deadline = context.clock.nowSeconds() + context.cloud.tokenLifetimeSeconds;
    return RouteReply::success(context.uploadTokens.issue(context.cloud.bucket, deadline).toStdString());
}

} // namespace

// One byte plus the 20 of the SHA-1 make 21, which Base64 turns into exactly 28 characters without
// "=" padding. The leading 0x16 makes each hash start with "F".
QByteArray CloudRoutes::contentHash(const QByteArray &bytes)
{
    return (QByteArray(1, '\x16') + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1))
        .toBase64(QByteArray::Base64UrlEncoding);
}

// The download, region and upload routes are public, as the upload brings its own token; only
// issuing a token needs a signed-in caller. The prefix registered here must be the one serve cuts
// off by length, or keys would start at the wrong character.
void CloudRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    // Every stored object below the CDN's prefix.
    routes.addPublicPrefix(Get, context.cloud.cdnPrefix, RouteModule::bound(context, serve), Route::Caller::Storage);
    RouteModule::installPublic(routes, context, Route::Caller::Storage, {
        {Get, context.cloud.regionQueryPath, regionQuery},
        {PostWrite, context.cloud.uploadPath, upload},
    });
    RouteModule::install(routes, context, {
        {Get, "/qiniu/token", StaffKey::signedIn, qiniuToken},
    });
}

} // namespace vantrel::standin
