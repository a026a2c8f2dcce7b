/*
 * Runs service calls against scripted backend answers and checks the ending each caller hears and
 * the bars shown. The first test is a table: a row scripts one answer for a path, starts one call,
 * and small adapters turn its typed result into a word or number that is compared as text. The
 * second test follows photo registrations whose answers are lost, counting both the create
 * requests sent and the photos then listed. Faults, bars and the request log belong to the fixture
 * and are shared state, so the table loop clears bars and faults before each row.
 */
#include "support/service_fixture.h"

#include "service/combo_service.h"
#include "service/combo_spec_service.h"
#include "service/combo_spec_val_service.h"
#include "service/home_swiper_service.h"
#include "service/photog_home_service.h"
#include "service/photo_port_service.h"
#include "service/portfolio_service.h"

#include "fault.h"
#include "fault_script.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// The methods whose handling departs from the plain rule of their kind,
// against scripted answers: what the caller gets and which bars show.
struct HandlingCase
{
    const char *name;
    const char *path;
    // Scripted for `path` before the call starts, so `path` must be the one the method under test
    // requests.
    Fault answer;
    // Hides the differing result types of the services: it makes the call under the given context
    // object and reports the outcome as plain text.
    std::function<void(QObject *, std::function<void(QString)>)> start;
    // The text the adapters below produce: an ending's name, "value" or "none" for an optional
    // read, or a number in digits.
    QString value;
    // An empty list means that no bar may show. An empty title stands for the backend's reason
    // shown without the "失败：" prefix.
    QList<std::pair<QString, QString>> bars; // title, content
};

// Drops the call's status, so a failed read is seen only through the value the service hands over
// in its place.
template <class V> Done<V> asText(std::function<void(QString)> report, std::function<QString(const V &)> text)
{
    return [report, text](V value, const CallStatus &) { report(text(value)); };
}

// A write's ending by name.
template <class V = NoData> WriteDone<V> endingText(std::function<void(QString)> report)
{
    return [report](const Written<V> &written) {
        // Indexed by the ending's number, so the order here must follow the order of WriteEnding;
        // an ending added there needs a name here too.
        static const char *const names[] = {"done", "refused", "settled", "not arrived", "still unknown"};
        report(QString::fromLatin1(names[int(written.ending)]));
    };
}

// Tells only whether a value came, so rows using it do not check what the value holds.
template <class V> Done<std::optional<V>> presence(std::function<void(QString)> report)
{
    return asText<std::optional<V>>(report, [](const std::optional<V> &v) {
        return v ? QStringLiteral("value") : QStringLiteral("none");
    });
}

class ShowcaseHandlingTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that the sign-in has a prepared fixture to work with.
        ServiceFixture::SetUp();
        signInAsMain();
    }
};

TEST_F(ShowcaseHandlingTest, MethodsWithTheirOwnHandling)
{
    // Used both as the backend's message and as the expected bar content, which proves the reason
    // is shown unchanged. The two removal rows with code 1001 differ only in their message: this
    // one ends as refused, "规格不存在" as settled.
    const QString busy = QStringLiteral("规格使用中");
    const QList<HandlingCase> cases = {
        // A refused write is told once, on the shared bar, never again by
        // its screen ("封面上传失败" no longer follows it).
        {"a refused cover registration shows the standard bar", "/combo/cover/upload", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { ComboService().uploadCover("k.jpg", 1, c, endingText(r)); }, "refused",
         {{"失败：", busy}}},
        {"an option group saved without data is done", "/combo/spec/save", Fault::bodyCode("0000"),
         [](QObject *c, auto r) { ComboSpecService().save("Size", std::nullopt, c, endingText(r)); }, "done", {}},
        {"a refused option group save shows the backend's reason alone", "/combo/spec/save",
         Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { ComboSpecService().save("Size", std::nullopt, c, endingText(r)); }, "refused",
         {{"", busy}}},
        {"a refused option group removal shows the backend's reason alone", "/combo/spec/remove",
         Fault::bodyCode("1001", busy), [](QObject *c, auto r) { ComboSpecService().remove(1, c, endingText(r)); },
         "refused", {{"", busy}}},
        {"an option group gone already is removed", "/combo/spec/remove", Fault::bodyCode("1001", "规格不存在"),
         [](QObject *c, auto r) { ComboSpecService().remove(1, c, endingText(r)); }, "settled", {}},
        {"a value removal without data is done", "/combo/spec/val/remove", Fault::bodyCode("0000"),
         [](QObject *c, auto r) { ComboSpecValService().remove(1, "A", c, endingText(r)); }, "done", {}},
        {"a refused value save shows the backend's reason alone", "/combo/spec/val/save", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { ComboSpecValService().save(1, "A", std::nullopt, c, endingText<ComboSpecVal>(r)); },
         "refused", {{"", busy}}},
        {"a failed package code read gives nothing and no bar", "/combo/mini/code", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { ComboService().getMiniCode(1, c, presence<QString>(r)); }, "none", {}},
        {"a failed count is 0", "/combo/count", Fault::httpStatus(500),
         [](QObject *c, auto r) {
             // The count arrives as a plain number, not an optional, so the failed call must
             // itself deliver 0, reported as "0".
             ComboService().getCount(c, asText<qint64>(r, [](qint64 n) { return QString::number(n); }));
         },
         "0", {}},
        {"a failed portfolio read gives nothing and no bar", "/portfolio/info/v2", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { PortfolioService().getInfo(5, c, presence<Portfolio>(r)); }, "none", {}},
        {"a refused cover choice shows the standard bar", "/portfolio/cover/set", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { PortfolioService().setCover("u", 5, c, endingText(r)); }, "refused",
         {{"失败：", busy}}},
        {"a refused banner save shows the standard bar", "/home/swiper/save", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) {
             HomeSwiperService().save(std::nullopt, QString("k"), std::nullopt, 0, c, endingText<HomeSwiper>(r));
         },
         "refused", {{"失败：", busy}}},
        {"a refused home save shows the standard bar", "/photog/home/save", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { PhotogHomeService().save({{"reservable", 0}}, c, endingText<PhotogHome>(r)); },
         "refused", {{"失败：", busy}}},
    };
    for (const HandlingCase &row : cases) {
        SCOPED_TRACE(row.name);
        bars.clear();
        // Several rows script the same path, so an answer left unused by one row could otherwise
        // reach the next.
        faults().clear();
        faults().add(QLatin1String(row.path), row.answer);
        const auto answered = call<QString>([&](QObject *c, Done<QString> done) {
            // A row reports text only, so a default status fills the second argument that `call`
            // expects; it says nothing about how the request went.
            row.start(c, [done](QString text) { done(text, CallStatus{}); });
        });
        // Ends the whole test if nothing arrived, because the next line dereferences the value.
        // The later checks let the remaining rows run.
        ASSERT_TRUE(answered.arrived);
        EXPECT_EQ(answered.value->toStdString(), row.value.toStdString());
        QList<Bar> expected;
        for (const auto &[title, content] : row.bars)
            expected.append({title, content});
        // Compares the full list, so an extra bar, a second copy or another order fails as well as
        // a missing one.
        EXPECT_EQ(bars, expected);
    }
}

} // namespace

namespace {

// A sample photo's registration whose answer is lost: found in the
// portfolio by its file's name and size, it ends as registered; sent again
// (the queue's 重试 puts the same file under a new key) it looks first and
// registers nothing twice. Another file of the same name is a photo of its
// own.
TEST_F(ShowcaseHandlingTest, ARegistrationOfUnknownOutcomeIsFoundAndNeverMadeTwice)
{
    // Sends one registration and waits for its ending. The portfolio number 5 is fixed and is the
    // one `held` reads, so both work on the same photos.
    const auto registerPhoto = [this](const QString &key, const QString &name, qint64 size) {
        std::optional<WriteEnding> ending;
        PhotoPortService().create("{}", key, name, 5, size, context(),
                                  [&ending](const Written<PhotoPort> &w) { ending = w.ending; });
        EXPECT_TRUE(waitFor([&ending] { return ending.has_value(); }));
        // No check below expects Refused, so a registration that never ends cannot pass for the
        // wanted ending.
        return ending.value_or(WriteEnding::Refused);
    };
    // Counts by name alone, leaving size out, so two different files of one name give 2. A read
    // without a value counts as 0.
    const auto held = [this](const QString &name) {
        auto photos = call<QList<PhotoPort>>([](QObject *c, auto done) { PhotoPortService().getList(5, 0, 1000, c, done); });
        int n = 0;
        for (const PhotoPort &photo : photos.value.value_or(QList<PhotoPort>()))
            n += photo.originalName == name ? 1 : 0;
        return n;
    };
    faults().add("/photo/port/create", Fault::afterApplying(Fault::closeConnection()));
    EXPECT_EQ(registerPhoto("port/5/lost-1-10x10-.jpg", "LOST_0001.jpg", 4321), WriteEnding::Settled);
    EXPECT_EQ(held("LOST_0001.jpg"), 1);
    // Lost again, and the look fails too: still unknown; the 重试 looks
    // first and finds it.
    faults().add("/photo/port/create", Fault::afterApplying(Fault::closeConnection()));
    // Has to be used up by the look that follows the first send; the look of the second send must
    // succeed for it to end as settled.
    faults().add("/photo/port/list", Fault::httpStatus(503));
    EXPECT_EQ(registerPhoto("port/5/lost-2-10x10-.jpg", "LOST_0002.jpg", 4321), WriteEnding::StillUnknown);
    // The key differs from the first try while name and size are equal, so the match cannot rest
    // on the key.
    EXPECT_EQ(registerPhoto("port/5/lost-3-10x10-.jpg", "LOST_0002.jpg", 4321), WriteEnding::Settled);
    EXPECT_EQ(held("LOST_0002.jpg"), 1);
    // One create for LOST_0001.jpg and one for the first LOST_0002.jpg make 2; a resend would make
    // 3. The count has to be taken before the next registration, which does send a create.
    EXPECT_EQ(requestLog().forPath("/photo/port/create").size(), 2) << "the 重试 was not sent";
    // The same name, another file: a photo of its own.
    EXPECT_EQ(registerPhoto("port/5/lost-4-10x10-.jpg", "LOST_0002.jpg", 999), WriteEnding::Done);
    // The photo of size 4321 and the one of size 999 make 2.
    EXPECT_EQ(held("LOST_0002.jpg"), 2);
}

} // namespace
