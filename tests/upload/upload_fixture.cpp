#include "upload_fixture.h"

#include "qiniu/base/storage/storage.h"

#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>

namespace vantrel::test {

void UploadFixture::SetUp()
{
    ServiceFixture::SetUp();
    // A failed ASSERT in the base SetUp() only leaves that function, so without this check the
    // sign-in would go on against a half-built service.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(dir.isValid());
    signInAsMain();
}

void UploadFixture::TearDown()
{
    // Items left by a test are closed first; the queue then goes before the base, because its
    // storage setup captures this fixture.
    if (_queue && !_queue->uploadItems().isEmpty())
        _queue->onClose();
    _queue.reset();
    ServiceFixture::TearDown();
}

UploadTarget UploadFixture::createProject(const QString &title)
{
    const standin::HttpAnswer answer = postJson("/project/create", {{"type", 1}, {"title", title.toStdString()}}, &mainSession());
    const auto json = answer.json();
    EXPECT_EQ(answer.code(), QString("0000")) << answer.body.toStdString();
    UploadTarget target;
    target.id = json["data"].value("id", qint64(0));
    target.title = title;
    return target;
}

UploadTarget UploadFixture::showcaseItem(const char *kind)
{
    QSqlQuery row = standIn().database().exec(
        QStringLiteral("SELECT id, title FROM showcase_items WHERE gid = ? AND kind = ? ORDER BY id LIMIT 1"),
        {mainSession().gid, QString::fromLatin1(kind)});
    UploadTarget target;
    if (row.next()) {
        target.id = row.value(0).toLongLong();
        target.title = row.value(1).toString();
    }
    EXPECT_GT(target.id, 0) << kind;
    return target;
}

QString UploadFixture::makePhoto(const QString &name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    // Red stays within 40 to 239: the default width of 48 gives 88. Photos of one size share the
    // same pixels.
    image.fill(QColor(40 + width % 200, 90, 160));
    const QString path = dir.filePath(name);
    const bool png = name.endsWith(".png", Qt::CaseInsensitive);
    EXPECT_TRUE(image.save(path, png ? "PNG" : "JPG", 90)) << name.toStdString();
    return path;
}

UploadItemPtr UploadFixture::makeItem(int type, const UploadTarget &target, const QString &name, int quality)
{
    auto item = std::make_shared<UploadItem>();
    item->type = type;
    item->target = target;
    item->name = name;
    item->file = makePhoto(name);
    item->fileSize = QFileInfo(item->file).size();
    item->quality = quality;
    item->size = 2000000;
    return item;
}

QList<UploadItemPtr> UploadFixture::makeDrafts(const UploadTarget &target, int count, const QString &prefix)
{
    QList<UploadItemPtr> items;
    // The index is padded to four digits, so index 3 with the default prefix gives IMG_0003.jpg
    // and names sort in queue order.
    for (int i = 0; i < count; ++i)
        items.append(makeItem(1, target, QStringLiteral("%1%2.jpg").arg(prefix).arg(i, 4, 10, QLatin1Char('0'))));
    return items;
}

void UploadFixture::startQueue()
{
    _queue = std::make_unique<UploadController>();
    const QString endpoint = baseUrl().toString() + "/qiniu-uc";
    _queue->setStorageSetup([this, endpoint](Storage &storage) {
        // The count rises when a storage is set up, so a test that replaces this callback no
        // longer moves putsStarted().
        ++_putsStarted;
        storage.config().defaultHostProvider()->setRegionQueryEndpoint(endpoint);
        storage.config().setIdleTimeoutMs(3000);
    });
    _queue->onInit();
    // An active flush timer is taken as the sign that the start is complete.
    ASSERT_TRUE(waitFor([this] { return _queue->notifyTimer().isActive(); }));
}

bool UploadFixture::waitSettled(int timeoutMs)
{
    // Whatever was handed over or sent again is pending from that moment,
    // though the first pass starts only 300 ms later.
    return waitFor([this] { return _queue->getCount() == 0; }, timeoutMs);
}

QHash<QString, int> UploadFixture::registeredDrafts(qint64 pid, int kind)
{
    QSqlQuery rows = standIn().database().exec(
        QStringLiteral("SELECT name, COUNT(*) FROM project_photos WHERE project_id = ? AND kind = ? GROUP BY name"),
        {pid, kind});
    QHash<QString, int> counts;
    // A name without a row is absent from the hash, so value() gives 0 for it.
    while (rows.next())
        counts.insert(rows.value(0).toString(), rows.value(1).toInt());
    return counts;
}

} // namespace vantrel::test
