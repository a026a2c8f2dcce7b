// The upload queue: scheduling, merged events, object keys, and the whole
// road of a photo (pre-check, preparation, put, registration) against the
// stand-in, with its failures, removal, retry, close and export.
#include "upload_fixture.h"

#include "controller/upload/notify_item.h"
#include "controller/upload/upload_kind.h"
#include "controller/upload/upload_scheduler.h"
#include "platform/event_bus.h"
#include "support/fake_file_dialogs.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "platform/stored_keys.h"
#include "widget/view_util.h"
#include "fault.h"
#include "qiniu/base/storage/storage.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using standin::Fault;
using Json = nlohmann::ordered_json;

// ---------------------------------------------------------------- scheduling

UploadItemPtr queued(qint64 owner)
{
    // Only the owner is filled in; the tests move the status themselves and need no file, backend
    // or running queue.
    auto item = std::make_shared<UploadItem>();
    item->target.id = owner;
    return item;
}

// Starts what the scheduler allows (as the queue does), answering the
// indices started, in order.
QList<int> fill(const QList<UploadItemPtr> &items, int limit)
{
    QList<int> started;
    // Each item must leave its waiting state before next() is asked again; otherwise the same item
    // could be handed out without end.
    while (const UploadItemPtr item = UploadScheduler::next(items, limit)) {
        item->status = UploadStatus::pre;
        started.append(int(items.indexOf(item)));
    }
    return started;
}

// Each case is a script of passes: some items end, then fill() must start exactly the listed
// indices. With owners 1, 1, 2, 2, 1 and limit 5, the first pass starts 0 and 1. When 0 ends
// nothing starts, because 1 still runs for owner 1. When 1 ends, 2 and 3 start, and index 4 waits
// until both are done although slots are free.
TEST(UploadSchedulerTest, StartsInOrderWithinTheLimitForOneOwnerAtATime)
{
    struct Step
    {
        QList<int> finish; // items that end before this pass
        QList<int> started;
    };
    struct Case
    {
        const char *name;
        QList<qint64> owners;
        int limit;
        QList<Step> steps;
    };
    const QList<Case> cases = {
        {"12 of one project, limit 5", QList<qint64>(12, 7), 5,
         {{{}, {0, 1, 2, 3, 4}}, {{0}, {5}}, {{1, 2}, {6, 7}}}},
        {"A, then B, then A again", {1, 1, 2, 2, 1}, 5,
         {{{}, {0, 1}}, {{0}, {}}, {{1}, {2, 3}}, {{2}, {}}, {{3}, {4}}}},
        {"a project and a package of the same id are one owner", {9, 9}, 5, {{{}, {0, 1}}}},
        {"limit 1: one after another", {3, 3, 3}, 1, {{{}, {0}}, {{0}, {1}}, {{1}, {2}}}},
        {"a failed item frees its slot", {4, 4, 4}, 2, {{{}, {0, 1}}, {{1}, {2}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<UploadItemPtr> items;
        for (qint64 owner : c.owners)
            items.append(queued(owner));
        for (const Step &step : c.steps) {
            // Odd indices end in error and even ones in success, so both endings are seen to free
            // a slot: in the last case index 1 fails and index 2 takes its place.
            for (int i : step.finish)
                items[i]->status = i % 2 ? UploadStatus::error : UploadStatus::success;
            EXPECT_EQ(fill(items, c.limit), step.started);
        }
    }
}

// ---------------------------------------------------------------- events and names

TEST(UploadEventsTest, FlushMergesStorageAndOwnerEventsAndKeepsEverySuccess)
{
    // The loop queues 90 events and the lines after it four more. Merging must leave 35: one
    // storage event, thirty successes, two project events, one combo event and one portfolio
    // event.
    QList<NotifyItem> queuedEvents;
    for (int i = 0; i < 30; ++i) {
        queuedEvents.append(NotifyItem{Events::storageUpdated, {}});
        queuedEvents.append(NotifyItem{Events::projectUpdated, QVariantMap{{"value", 5}, {"groupId", i}}});
        queuedEvents.append(NotifyItem{Events::uploadDraftSuccess, QVariantMap{{"projectId", 5}, {"photo", i}}});
    }
    queuedEvents.append(NotifyItem{Events::projectUpdated, QVariantMap{{"value", 6}}});
    queuedEvents.append(NotifyItem{Events::comboUpdated, 5});
    queuedEvents.append(NotifyItem{Events::comboUpdated, 5});
    queuedEvents.append(NotifyItem{Events::portfolioUpdated, 8});

    const QList<NotifyItem> merged = NotifyItem::merge(queuedEvents);
    QStringList names;
    for (const NotifyItem &e : merged)
        names.append(e.name.toString());
    EXPECT_EQ(names.count("storageUpdated"), 1);
    EXPECT_EQ(names.count("uploadDraftSuccess"), 30);
    // One event for owner 5 and one for owner 6: merging goes by the owner's id and not by the
    // event name alone.
    EXPECT_EQ(names.count("projectUpdated"), 2);
    // These events carry a bare id where the project events carry a map, and equal ids must be
    // merged all the same.
    EXPECT_EQ(names.count("comboUpdated"), 1);
    EXPECT_EQ(names.count("portfolioUpdated"), 1);
    EXPECT_EQ(names.mid(0, 3), QStringList({"storageUpdated", "projectUpdated", "uploadDraftSuccess"}));
    // The first owner event of an owner wins, with its argument; successes keep their order.
    EXPECT_EQ(merged[1].arg.toMap().value("groupId"), QVariant(0));
    // The storage event sits at index 0 and the first project event at index 1, so the successes
    // start at index 2.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(merged[2 + i].arg.toMap().value("photo"), QVariant(i));
}

// A key is made of the kind's prefix, the owner id, the uuid, the pixel size and the extension.
// The extension keeps its case and is what follows the last dot, so "a.b.png" gives ".png"; a name
// without a dot is used whole, so "noext" gives ".noext".
TEST(UploadKindTest, ObjectKeysAndRegisteredFinalNames)
{
    const QString uuid = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(UploadKind::objectKey(1, 1024, uuid, 2048, 1365, "IMG_7.JPG"),
              "photo/draft/1024_0123456789abcdef0123456789abcdef-2048x1365-.JPG");
    EXPECT_EQ(UploadKind::objectKey(0, 3, uuid, 1, 2, "a.b.png"), "photo/trailer/3_" + uuid + "-1x2-.png");
    EXPECT_EQ(UploadKind::objectKey(4, 3, uuid, 1, 2, "noext"), "photo/combo/3_" + uuid + "-1x2-.noext");

    // A bracketed part goes together with the underscore on either side of it: "IMG_01_【精修】_a"
    // becomes "IMG_01a", while the underscore inside "IMG_01" stays. Wide round brackets count
    // too, several parts may go from one name, and a name without brackets is left alone.
    const std::pair<const char *, const char *> names[] = {
        {"IMG_01_【精修】_a.jpg", "IMG_01a.jpg"},
        {"A_【x】_B_【y】_C.jpg", "ABC.jpg"},
        {"P_（婚纱）_Q.jpg", "PQ.jpg"},
        {"plain_name.jpg", "plain_name.jpg"},
    };
    for (const auto &[name, registered] : names)
        EXPECT_EQ(UploadKind::finalName(QString::fromUtf8(name)), QString::fromUtf8(registered)) << name;
}

// ---------------------------------------------------------------- against the stand-in

class UploadQueueTest : public UploadFixture
{
protected:
    // Every event the flush emits, by name, in order.
    struct Heard
    {
        QString name;
        QVariant arg;
    };
    void listen(std::initializer_list<EventName> names)
    {
        // The name is captured by value because the loop variable is gone by the time an event
        // arrives; the ids are kept so that TearDown() can take the listeners off.
        for (EventName name : names)
            _listeners.append(
                bus().on(name, [this, name](const QVariant &arg) { heard.append({name.toString(), arg}); }));
    }
    void TearDown() override
    {
        // The listeners write into this fixture, so they come off before the base closes the queue
        // and can no longer record what closing may emit.
        for (auto id : _listeners)
            bus().off(id);
        UploadFixture::TearDown();
    }
    QList<Heard> heard;

private:
    QList<EventBus::ListenerId> _listeners;
};

// Takes one photo of each kind down its whole road and checks the requests, the stored object and
// the events at each stage. The log and the heard events are emptied for each kind, so every count
// below belongs to one single item.
TEST_F(UploadQueueTest, EachKindIsCheckedPutAndRegisteredWhereItBelongs)
{
    const UploadTarget project = createProject("婚纱");
    struct Case
    {
        int type;
        UploadTarget target;
        const char *preCheck; // nullptr: none
        const char *registration;
        const char *ownerEvent;
        const char *successEvent;
    };
    const Case cases[] = {
        {0, project, nullptr, "/photo/trailer/create", "projectUpdated", "uploadTrailerSuccess"},
        {1, project, "/photo/draft/create/pre", "/photo/draft/create", "projectUpdated", "uploadDraftSuccess"},
        {2, project, "/photo/final/create/pre", "/photo/final/create", "projectUpdated", "uploadFinalSuccess"},
        {3, showcaseItem("portfolio"), nullptr, "/photo/port/create", "portfolioUpdated", "uploadPortSuccess"},
        {4, showcaseItem("combo"), nullptr, "/photo/combo/create", "comboUpdated", "uploadComboSuccess"},
    };
    listen({Events::storageUpdated, Events::projectUpdated, Events::portfolioUpdated, Events::comboUpdated, Events::uploadTrailerSuccess,
            Events::uploadDraftSuccess, Events::uploadFinalSuccess, Events::uploadPortSuccess, Events::uploadComboSuccess});
    startQueue();
    // This case flushes by hand: the queue's own two-second flush would
    // come first on a slow machine.
    const_cast<QTimer &>(queue().notifyTimer()).stop();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.registration);
        requestLog().clear();
        heard.clear();
        const UploadItemPtr item = makeItem(c.type, c.target, QStringLiteral("K%1.jpg").arg(c.type));
        queue().addList({item});
        ASSERT_TRUE(waitSettled());
        EXPECT_EQ(item->status, UploadStatus::success) << item->errorMsg.value_or("").toStdString();
        // Adding up both pre-check paths also shows that no kind asks the path of another; the
        // next check then tells which one was asked.
        EXPECT_EQ(requestLog().forPath("/photo/draft/create/pre").size() + requestLog().forPath("/photo/final/create/pre").size(),
                  c.preCheck ? 1 : 0);
        if (c.preCheck) {
            EXPECT_EQ(requestLog().forPath(c.preCheck).size(), 1);
        }
        ASSERT_EQ(requestLog().forPath(c.registration).size(), 1);

        const QString prefix = UploadKind::of(c.type).keyPrefix;
        // The size in the key is the 48x32 that makePhoto() uses by default, and the 32 hex digits
        // are the part that differs from upload to upload.
        const QRegularExpression keyForm("^" + prefix + "/" + QString::number(c.target.id) + "_[0-9a-f]{32}-48x32-\\.jpg$");
        ASSERT_TRUE(item->key);
        EXPECT_TRUE(keyForm.match(*item->key).hasMatch()) << item->key->toStdString();
        EXPECT_EQ(standIn().objects().get(*item->key), [&] {
            QFile f(item->file);
            f.open(QIODevice::ReadOnly);
            return f.readAll(); // small files go up as they are
        }());
        const QByteArray body = wire(requestLog().forPath(c.registration).first());
        // The body is form-encoded, so the slashes of the key arrive as %2F and the key has to be
        // encoded before it is searched for.
        EXPECT_TRUE(body.contains("key=" + QUrl::toPercentEncoding(*item->key))) << body.toStdString();
        EXPECT_TRUE(body.contains("size=" + QByteArray::number(item->fileSize))) << body.toStdString();

        EXPECT_TRUE(heard.isEmpty()); // nothing before the flush
        queue().notifyPageUpdate();
        // One finished item gives three events in a fixed order: storage, owner, success. The
        // index checks below rely on that order.
        ASSERT_EQ(heard.size(), 3);
        EXPECT_EQ(heard[0].name, "storageUpdated");
        EXPECT_EQ(heard[1].name, c.ownerEvent);
        EXPECT_EQ(heard[2].name, c.successEvent);
        const QVariant owner = heard[1].arg;
        // Owner events carry either a map with the id under "value" or the id itself; both forms
        // are brought down to the id before comparing.
        EXPECT_EQ(owner.typeId() == QMetaType::QVariantMap ? owner.toMap().value("value") : owner, QVariant(c.target.id));
        EXPECT_TRUE(heard[2].arg.toMap().value("photo").isValid());
    }
}

TEST_F(UploadQueueTest, DraftIsSentWithFolderZeroAndBothFlagsFalseAndItsGroup)
{
    UploadTarget project = createProject("团体");
    // The group travels only in the target: it has to come out again as "groupId" in the project
    // event checked at the end.
    project.groupId = 77;
    listen({Events::projectUpdated});
    startQueue();
    const UploadItemPtr item = makeItem(1, project, "D.jpg");
    queue().addList({item});
    ASSERT_TRUE(waitSettled());
    ASSERT_EQ(item->status, UploadStatus::success);
    // The pre-check and the registration must send the same three fields, so both bodies go
    // through the same checks.
    for (const char *path : {"/photo/draft/create/pre", "/photo/draft/create"}) {
        const QByteArray body = wire(lastRequest(path));
        EXPECT_TRUE(body.contains("folderId=0")) << path << body.toStdString();
        EXPECT_TRUE(body.contains("isMultiple=0")) << body.toStdString();
        EXPECT_TRUE(body.contains("isCopy=0")) << body.toStdString();
    }
    // Only projectUpdated is listened to, so the flush leaves one event here, although the item
    // ends in others as well.
    queue().notifyPageUpdate();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].arg.toMap(), (QVariantMap{{"value", project.id}, {"groupId", 77}}));
}

// The photo file with an XMP packet carrying the rating, in an APP1 segment
// right after the start of the image.
void addXmpRating(const QString &path, const QByteArray &rating)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The length 29 is one more than the 28 characters of the text, so that the closing zero byte
    // is included; XMP readers need it to recognise the segment.
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/", 29)
        + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description xmp:Rating=\"" + rating
        + "\"/></rdf:RDF></x:xmpmeta>";
    // A JPEG segment length counts its own two bytes but not the marker, and is written high byte
    // first: a payload of 300 bytes gives 302, written as 01 2E.
    const qsizetype length = payload.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    bytes.insert(2, segment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A photo without a rating is registered as 0, while a rating that is there but is not a whole
// number becomes null. Both kinds tried here must keep the two apart.
TEST_F(UploadQueueTest, RatingIsRegisteredAsAWholeNumberOrAsNoScore)
{
    const UploadTarget project = createProject("评分");
    struct Case
    {
        const char *name;
        QByteArray rating; // empty: the photo has none
        QByteArray score;  // as sent
    };
    const Case cases[] = {
        {"whole rating", "4", "score=4"},
        {"no rating", {}, "score=0"},
        {"rating with a fraction", "4.5", "score=null"},
        {"rating that is no number", "many", "score=null"},
    };
    startQueue();
    int photos = 0;
    for (const auto &[type, registration] : {std::pair{0, "/photo/trailer/create"}, std::pair{1, "/photo/draft/create"}}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(registration) + " " + c.name);
            requestLog().clear();
            // Quality 100 registers the file's own metadata.
            const UploadItemPtr item = makeItem(type, project, QStringLiteral("R%1_%2.jpg").arg(type).arg(++photos), 100);
            if (!c.rating.isEmpty())
                addXmpRating(item->file, c.rating);
            // makeItem() measured the file before the packet went in, so the size has to be taken
            // again to match the bytes on disk.
            item->fileSize = QFileInfo(item->file).size();
            queue().addList({item});
            ASSERT_TRUE(waitSettled());
            EXPECT_EQ(item->status, UploadStatus::success) << item->errorMsg.value_or("").toStdString();
            ASSERT_EQ(requestLog().forPath(registration).size(), 1);
            // Splitting the body makes contains() compare whole pairs; searching the raw text for
            // "score=4" would also accept "score=4.5".
            const QList<QByteArray> pairs = wire(requestLog().forPath(registration).first()).split('&');
            EXPECT_TRUE(pairs.contains(c.score)) << pairs.join('&').toStdString();
        }
    }
}

// The first upload puts the photo into the backend; the second, with the same name and project,
// must end in success from the pre-check alone, without a put or a registration.
TEST_F(UploadQueueTest, PhotoTheBackendHoldsIsDoneWithTheStoredSizeAndNoPut)
{
    const UploadTarget project = createProject("重复");
    listen({Events::storageUpdated, Events::projectUpdated, Events::uploadDraftSuccess});
    startQueue();
    const UploadItemPtr first = makeItem(1, project, "SAME.jpg");
    queue().addList({first});
    ASSERT_TRUE(waitSettled());
    ASSERT_EQ(first->status, UploadStatus::success);
    queue().notifyPageUpdate();
    // The first photo's events and requests are dropped here, so the empty checks and the count of
    // three below speak for the second photo only.
    heard.clear();
    requestLog().clear();

    const UploadItemPtr again = makeItem(1, project, "SAME.jpg", 100);
    again->fileSize = 999999; // what the producer measured; the backend's record says otherwise
    queue().addList({again});
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(again->status, UploadStatus::success);
    // The size comes from the first upload's record: 999999 showing up here would mean that the
    // producer's figure had been believed.
    EXPECT_EQ(again->compressSize, first->fileSize);
    EXPECT_TRUE(requestLog().forPath("/up").isEmpty());
    EXPECT_TRUE(requestLog().forPath("/photo/draft/create").isEmpty());
    queue().notifyPageUpdate();
    ASSERT_EQ(heard.size(), 3);
    EXPECT_EQ(heard[1].arg.toMap(), (QVariantMap{{"value", project.id}})); // no group on this path
    EXPECT_EQ(heard[2].arg.toMap().value("projectId"), QVariant(project.id));
    EXPECT_EQ(heard[2].arg.toMap().value("existing"), QVariant(true)) << "the lists count nothing new";
    // Still one row for the name: the second item was told as a success without being registered
    // twice.
    EXPECT_EQ(registeredDrafts(project.id).value("SAME.jpg"), 1);
}

TEST_F(UploadQueueTest, PhotosNotAddedAreNamedOnThePageByWhy)
{
    const UploadTarget project = createProject("未添加");
    QWidget page;
    page.resize(900, 600);
    OverlayHost::install(&page);
    page.show();
    ViewUtil::setGlobalContext(&page);
    store().setValue(StoredKeys::taskNumSaveTime, 1); // one after another: the names come in order
    startQueue();
    queue().addList({makeItem(1, project, "A.jpg"), makeItem(1, project, "B.jpg")});
    ASSERT_TRUE(waitSettled());
    queue().notifyPageUpdate();
    // Clears away the bars of the first round, so that the later reading holds only those caused
    // by the second one.
    takeInfoBars(&page);
    // Again the two, with a new one; and one the backend refuses by its name.
    faults().add("/photo/draft/create", Fault::bodyCode("1006", "已有同名文件"), 1);
    // A and B are already held and are stopped by the pre-check. C is new, so it alone reaches the
    // registration and uses up the single fault scripted there.
    queue().addList({makeItem(1, project, "A.jpg"), makeItem(1, project, "C.jpg"), makeItem(1, project, "B.jpg")});
    ASSERT_TRUE(waitSettled());
    queue().notifyPageUpdate();
    const QStringList bars = takeInfoBars(&page);
    // Named by why, each once (a slow machine may tell them over two of the
    // queue's rounds, each bar counting its own).
    QStringList named;
    for (const QString &bar : bars) {
        // A bar reads as its text, a "|" and the names joined by "、". The number in the text must
        // match the names that follow: two names go with "2张照片未添加（已有同名照片）：".
        const QStringList names = bar.section(QLatin1Char('|'), 1).split(QStringLiteral("、"));
        if (bar.section(QLatin1Char('|'), 0, 0) == UploadController::notAddedText("已有同名照片", int(names.size())))
            named += names;
    }
    // Names may be collected from more than one bar, so they are sorted before they are compared.
    named.sort();
    EXPECT_EQ(named, (QStringList{"A.jpg", "B.jpg"})) << bars.join('\n').toStdString();
    // A registration refused: the shared failure bar told it, in the backend's words.
    EXPECT_TRUE(this->bars.contains(Bar{QStringLiteral("上传失败："), QStringLiteral("已有同名文件")}));
    EXPECT_FALSE(bars.contains(UploadController::notAddedText("已有同名文件", 1) + "|C.jpg")) << "told once";
    EXPECT_EQ(UploadController::notAddedText("已有同名照片", 2), "2张照片未添加（已有同名照片）：");
    // Told once.
    queue().notifyPageUpdate();
    EXPECT_TRUE(takeInfoBars(&page).isEmpty());
    // The page is a local of this test, so the global context must let go of it before it is
    // destroyed.
    ViewUtil::setGlobalContext(nullptr);
}

TEST_F(UploadQueueTest, FailuresEndInErrorWithTheirReasonAndTheQueueGoesOn)
{
    const UploadTarget project = createProject("失败");
    // script sets up the backend's fault before the items exist; spoil changes the finished item
    // or its file. put tells whether the failing item gets as far as the cloud, and nextSucceeds
    // whether the item behind it goes through.
    struct Case
    {
        const char *name;
        std::function<void()> script;
        std::function<void(UploadItem &)> spoil;
        const char *errorMsg;
        bool put;
        bool nextSucceeds = true;
    };
    const Case cases[] = {
        {"pre-check refused", [&] { faults().add("/photo/draft/create/pre", Fault::bodyCode("1005", "空间容量不足")); }, {},
         "空间容量不足", false},
        {"not a photo", {}, [](UploadItem &i) { QFile f(i.file); f.open(QIODevice::WriteOnly); f.write("not a photo"); },
         "无法识别的图片", false},
        {"put refused", [&] { faults().add("/up", Fault::httpStatus(400)); }, {}, "上传失败", true},
        // The whole batch shares the refused token.
        {"token refused", [&] { faults().add("/qiniu/token", Fault::bodyCode("9999", "系统繁忙")); }, {}, "上传失败", false,
         false},
        {"registration refused", [&] { faults().add("/photo/draft/create", Fault::bodyCode("1006", "已有同名文件")); }, {},
         "已有同名文件", true},
        {"file gone at quality 100", {}, [](UploadItem &i) { QFile::remove(i.file); i.quality = 100; }, "文件不存在", false},
    };
    store().setValue(StoredKeys::taskNumSaveTime, 1); // one after another: the scripted fault meets the failing item
    startQueue();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Faults left from the previous case would otherwise hit the wrong item in this one.
        faults().clear();
        requestLog().clear();
        if (c.script)
            c.script();
        const UploadItemPtr failing = makeItem(1, project, QStringLiteral("F%1.jpg").arg(++n));
        if (c.spoil)
            c.spoil(*failing);
        const UploadItemPtr next = makeItem(1, project, QStringLiteral("N%1.jpg").arg(n));
        queue().addList({failing, next});
        ASSERT_TRUE(waitSettled());
        EXPECT_EQ(failing->status, UploadStatus::error);
        EXPECT_EQ(failing->errorMsg, QString::fromUtf8(c.errorMsg));
        EXPECT_EQ(next->status, c.nextSucceeds ? UploadStatus::success : UploadStatus::error)
            << next->errorMsg.value_or("").toStdString();
        EXPECT_EQ(registeredDrafts(project.id).contains(failing->name), false);
        // The failing item and the one behind it are counted together: a refused put gives 1 + 1 =
        // 2, a refused pre-check 0 + 1 = 1, and a refused token 0 because neither item gets that
        // far.
        EXPECT_EQ(requestLog().forPath("/up").size(), (c.put ? 1 : 0) + (c.nextSucceeds ? 1 : 0));
    }
}

// A put that gets no answer at all fails as a time-out, and says so; one
// that was answered with a refusal stays "上传失败".
TEST_F(UploadQueueTest, APutWithoutAnAnswerIsToldAsATimeOut)
{
    const UploadTarget project = createProject("超时");
    startQueue();
    const QString endpoint = baseUrl().toString() + "/qiniu-uc";
    // This takes the place of the fixture's own setup, so the endpoint has to be given again; the
    // idle limit drops from 3000 to 300 ms to make the time-out come quickly.
    queue().setStorageSetup([endpoint](Storage &storage) {
        storage.config().defaultHostProvider()->setRegionQueryEndpoint(endpoint);
        storage.config().setIdleTimeoutMs(300);
    });
    // One silence would cover a single request only; a hundred leave room for the put to be tried
    // again and still get no answer.
    faults().add("/up", Fault::silence(), 100);
    const UploadItemPtr item = makeItem(1, project, "SLOW.jpg");
    queue().addList({item});
    ASSERT_TRUE(waitSettled(30000));
    EXPECT_EQ(item->status, UploadStatus::error);
    EXPECT_TRUE(item->errorMsg.value_or(QString()).startsWith(QStringLiteral("上传超时"))) << item->errorMsg.value_or("").toStdString();
    EXPECT_FALSE(item->refusedForGood) << "a time-out may pass another time";
    EXPECT_TRUE(registeredDrafts(project.id).isEmpty());

    // The silences not yet used must go first, or the second item could meet one of them instead
    // of the 400.
    faults().clear();
    faults().add("/up", Fault::httpStatus(400));
    const UploadItemPtr refused = makeItem(1, project, "REFUSED.jpg");
    queue().addList({refused});
    ASSERT_TRUE(waitSettled(30000));
    EXPECT_EQ(refused->errorMsg, QString("上传失败"));
}

TEST_F(UploadQueueTest, RetryPutsAFailedItemAgainUnderANewKey)
{
    const UploadTarget project = createProject("重试");
    faults().add("/up", Fault::httpStatus(400));
    startQueue();
    const UploadItemPtr item = makeItem(2, project, "R_【精修】_1.jpg");
    queue().addList({item});
    ASSERT_TRUE(waitSettled());
    ASSERT_EQ(item->status, UploadStatus::error);
    const QString failedKey = item->key.value_or("");
    // The three checks that follow run before the event loop turns again, so they see the state
    // that retryItem() itself leaves: waiting, without a key, and with the old message.
    queue().retryItem(item);
    EXPECT_EQ(item->status, UploadStatus::wait);
    EXPECT_FALSE(item->key);
    EXPECT_EQ(item->errorMsg, QString("上传失败")); // kept until it is replaced
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(item->status, UploadStatus::success);
    EXPECT_NE(item->key.value_or(""), failedKey);
    // Kind 2 is registered under its final name, so "R_【精修】_1.jpg" is stored as "R1.jpg". A single
    // entry also shows that the failed try registered nothing.
    EXPECT_EQ(registeredDrafts(project.id, 2).keys(), QStringList({"R1.jpg"}));
    // The pre-check asks with the name as it is.
    EXPECT_TRUE(wire(lastRequest("/photo/final/create/pre")).contains(QUrl::toPercentEncoding("R_【精修】_1.jpg")));
}

QString noisyPhoto(const QString &path)
{
    // Large enough to be compressed for real (over 2 MiB), so that the
    // preparation takes a while.
    QImage image(2400, 1800, QImage::Format_RGB888);
    // Noise hardly compresses, which keeps the file large, and the fixed seed gives the same
    // pixels in each run. A line holds 2400 * 3 = 7200 colour bytes.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            line[x] = uchar(random.bounded(256));
    }
    image.save(path, "JPG", 98);
    return path;
}

// With a limit of one, BIG holds the only slot while it is being prepared. Removing it then must
// free the slot for NEXT, and whatever the preparation still yields must be dropped.
TEST_F(UploadQueueTest, ItemRemovedWhileCompressingIsNeverPutAndItsSlotIsTaken)
{
    const UploadTarget project = createProject("移除");
    store().setValue(StoredKeys::taskNumSaveTime, 1);
    startQueue();
    const UploadItemPtr big = makeItem(0, project, "BIG.jpg");
    // The noisy picture overwrites the small one at the same path, so the size is measured again
    // on the next line.
    big->file = noisyPhoto(big->file);
    big->fileSize = QFileInfo(big->file).size();
    // A smaller file would not take the compressing path, and the wait for that state below could
    // never be met.
    ASSERT_GT(big->fileSize, 2 * 1024 * 1024);
    const UploadItemPtr next = makeItem(0, project, "NEXT.jpg");
    queue().addList({big, next});
    ASSERT_TRUE(waitFor([&] { return big->status == UploadStatus::compressing; }));
    EXPECT_EQ(queue().removeItem(big), UploadController::Removal::removed);
    EXPECT_EQ(big->status, UploadStatus::cancel);
    // Read before the event loop turns again: the slot is already free and NEXT has not yet taken
    // it.
    EXPECT_EQ(queue().getUploadingCount(), 0);
    EXPECT_FALSE(queue().uploadItems().contains(big));
    ASSERT_TRUE(waitFor([&] { return next->status == UploadStatus::success; }, 20000));
    EXPECT_EQ(big->status, UploadStatus::cancel);
    EXPECT_FALSE(big->key);
    // This one put is NEXT's; a second would mean that BIG had gone on after its removal.
    EXPECT_EQ(requestLog().forPath("/up").size(), 1);
}

TEST_F(UploadQueueTest, ClosingCancelsPutsInFlightAndRegistersNothingLate)
{
    const UploadTarget project = createProject("退出");
    faults().add("/up", Fault::silence(), 20);
    startQueue();
    // Five uploads run at once, so seven drafts leave two waiting, and closing is tested on items
    // in both states.
    const QList<UploadItemPtr> items = makeDrafts(project, 7);
    queue().addList(items);
    ASSERT_TRUE(waitFor([&] { return requestLog().forPath("/up").size() >= 5; }, 10000));
    // The list is taken before closing, because afterwards each item is cancelled and none would
    // count as in flight.
    const QList<UploadItemPtr> inFlight = queue().getUploadingListExceptWait();
    queue().onClose();
    EXPECT_FALSE(queue().notifyTimer().isActive());
    EXPECT_FALSE(queue().hasOnAdd());
    for (const UploadItemPtr &item : items)
        EXPECT_EQ(item->status, UploadStatus::cancel) << item->name.toStdString();
    for (const UploadItemPtr &item : inFlight) {
        if (item->controller) {
            EXPECT_TRUE(item->controller->isCancelled());
        }
    }
    // Gives late answers and pending timers the time to show themselves; a registration sent after
    // closing would then appear in the log.
    test::letTimersPass(1500);
    EXPECT_TRUE(requestLog().forPath("/photo/draft/create").isEmpty());
    EXPECT_TRUE(registeredDrafts(project.id).isEmpty());
    for (const UploadItemPtr &item : items)
        EXPECT_EQ(item->status, UploadStatus::cancel);
}

TEST_F(UploadQueueTest, RemovalAndClearingByTab)
{
    const UploadTarget project = createProject("清理");
    startQueue();
    QList<UploadItemPtr> items = makeDrafts(project, 4);
    // Two faults for four drafts: the first two items are refused and the last two go through,
    // which fills both tabs.
    faults().add("/photo/draft/create/pre", Fault::bodyCode("1005", "空间容量不足"), 2);
    queue().addList(items);
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(queue().getErrorCount(), 2);
    EXPECT_EQ(queue().getCompleteCount(), 2);

    queue().removeAllComplete();
    EXPECT_EQ(queue().uploadItems(), queue().getErrorList());
    EXPECT_EQ(items[2]->status, UploadStatus::success); // no state change
    queue().removeAllError();
    EXPECT_TRUE(queue().uploadItems().isEmpty());
    // Clearing an ended item only takes it off the list and leaves its status as it was; clearing
    // running ones, further down, turns them to cancelled.
    EXPECT_EQ(items[0]->status, UploadStatus::error);

    // Unanswered puts keep their slots, so the count can reach five and stay there until the list
    // is cleared.
    faults().add("/up", Fault::silence(), 10);
    const QList<UploadItemPtr> more = makeDrafts(project, 7, "M_");
    queue().addList(more);
    ASSERT_TRUE(waitFor([&] { return queue().getUploadingCount() == 5; }, 10000));
    queue().removeAllUploading();
    EXPECT_TRUE(queue().uploadItems().isEmpty());
    // All seven must be cancelled, the two that were still waiting as well as the five running;
    // only an item that has a controller can be asked whether its put was stopped.
    for (const UploadItemPtr &item : more) {
        EXPECT_EQ(item->status, UploadStatus::cancel);
        if (item->controller) {
            EXPECT_TRUE(item->controller->isCancelled());
        }
    }
}

TEST_F(UploadQueueTest, FailedListIsExportedAsUtf8Lines)
{
    auto services = std::make_unique<PlatformServices>();
    auto dialogs = std::make_unique<FakeFileDialogs>();
    // The services take ownership of the dialogs, so this plain pointer holds only as long as they
    // live.
    FakeFileDialogs *fake = dialogs.get();
    services->registerFileDialogs(std::move(dialogs));
    PlatformServices *previous = PlatformServices::shared();
    PlatformServices::setShared(services.get());

    const UploadTarget project = createProject("导出");
    startQueue();
    // The three faults meet the first three items; "ok.jpg" goes through and must therefore be
    // missing from the exported list.
    faults().add("/photo/draft/create/pre", Fault::bodyCode("1005", "空间容量不足"), 3);
    queue().addList({makeItem(1, project, "婚纱_01.jpg"), makeItem(1, project, "Ünïcode.jpg"),
                     makeItem(1, project, "b.jpg"), makeItem(1, project, "ok.jpg")});
    ASSERT_TRUE(waitSettled());

    const QString path = dir.filePath("failed.txt");
    fake->addSaveAnswer(path);
    // Empty means that the callback has not run yet, which a plain bool could not tell apart from
    // an export that answered false.
    std::optional<bool> written;
    queue().exportErrorTxt([&](bool ok) { written = ok; });
    ASSERT_TRUE(waitFor([&] { return written.has_value(); }));
    EXPECT_TRUE(*written);
    ASSERT_EQ(fake->saveLocationCalls().size(), 1);
    EXPECT_TRUE(QRegularExpression("^上传失败_\\d{13}\\.txt$").match(fake->saveLocationCalls()[0].suggestedName).hasMatch());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Names stand in queue order with a line break between them and none after the last.
    EXPECT_EQ(file.readAll(), QString("婚纱_01.jpg\nÜnïcode.jpg\nb.jpg").toUtf8());

    // A cancelled save dialog writes nothing.
    written.reset();
    queue().exportErrorTxt([&](bool ok) { written = ok; });
    ASSERT_TRUE(waitFor([&] { return written.has_value(); }));
    EXPECT_FALSE(*written);
    // The services made here end with the test, so the shared pointer goes back to the earlier
    // ones first.
    PlatformServices::setShared(previous);
}

TEST_F(UploadQueueTest, TokenIsFetchedAtStartAndForEveryStart)
{
    startQueue();
    EXPECT_FALSE(queue().uploadToken().isEmpty());
    EXPECT_EQ(queue().tokenTimer().interval(), 1800 * 1000);
    EXPECT_EQ(queue().notifyTimer().interval(), 2000);
    EXPECT_EQ(queue().updateControllerTimer().interval(), 1000);
    // Drops the token request made at the start, so that the count at the end covers only the two
    // additions.
    requestLog().clear();
    int adds = 0;
    queue().setOnAdd([&] { ++adds; });
    const UploadTarget project = createProject("令牌");
    queue().addList(makeDrafts(project, 2));
    queue().addList(makeDrafts(project, 1, "X_"));
    // Three items were added in two calls, and the callback runs once for each call, not for each
    // item.
    EXPECT_EQ(adds, 2);
    ASSERT_TRUE(waitSettled());
    // One token request for each addList() call, however many items it brings; the half-hour timer
    // is far too slow to add one of its own.
    EXPECT_EQ(requestLog().forPath("/qiniu/token").size(), 2);
}

} // namespace
} // namespace vantrel::test
