#include "support/service_fixture.h"

#include "service/combo_service.h"
#include "service/combo_spec_service.h"
#include "service/combo_spec_val_service.h"
#include "service/home_swiper_service.h"
#include "service/photog_home_service.h"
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
    Fault answer;
    std::function<void(QObject *, std::function<void(QString)>)> start;
    QString value;
    QList<std::pair<QString, QString>> bars; // title, content
};

template <class V> Done<V> asText(std::function<void(QString)> report, std::function<QString(const V &)> text)
{
    return [report, text](V value, const CallStatus &) { report(text(value)); };
}

Done<bool> flagText(std::function<void(QString)> report)
{
    return asText<bool>(report, [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); });
}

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
        ServiceFixture::SetUp();
        signInAsMain();
    }
};

TEST_F(ShowcaseHandlingTest, MethodsWithTheirOwnHandling)
{
    const QString busy = QStringLiteral("规格使用中");
    const QList<HandlingCase> cases = {
        {"a failed cover registration shows nothing", "/combo/cover/upload", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { ComboService().uploadCover("k.jpg", 1, c, flagText(r)); }, "false", {}},
        {"an option group saved without data is false, quietly", "/combo/spec/save", Fault::bodyCode("0000"),
         [](QObject *c, auto r) { ComboSpecService().save("Size", std::nullopt, c, flagText(r)); }, "false", {}},
        {"a failed option group save titles the bar with the message", "/combo/spec/save", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { ComboSpecService().save("Size", std::nullopt, c, flagText(r)); }, "false", {{busy, ""}}},
        {"a failed option group removal titles the bar with the message", "/combo/spec/remove",
         Fault::bodyCode("1001", busy), [](QObject *c, auto r) { ComboSpecService().remove(1, c, flagText(r)); },
         "false", {{busy, ""}}},
        {"a value removal without data is false, quietly", "/combo/spec/val/remove", Fault::bodyCode("0000"),
         [](QObject *c, auto r) { ComboSpecValService().remove(1, "A", c, flagText(r)); }, "false", {}},
        {"a failed value save titles the bar with the message", "/combo/spec/val/save", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { ComboSpecValService().save(1, "A", std::nullopt, c, presence<ComboSpecVal>(r)); },
         "none", {{busy, ""}}},
        {"a failed package code read gives nothing and no bar", "/combo/mini/code", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { ComboService().getMiniCode(1, c, presence<QString>(r)); }, "none", {}},
        {"a failed count is 0", "/combo/count", Fault::httpStatus(500),
         [](QObject *c, auto r) {
             ComboService().getCount(c, asText<qint64>(r, [](qint64 n) { return QString::number(n); }));
         },
         "0", {}},
        {"a failed portfolio read gives nothing and no bar", "/portfolio/info/v2", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { PortfolioService().getInfo(5, c, presence<Portfolio>(r)); }, "none", {}},
        {"a failed cover choice shows the standard bar", "/portfolio/cover/set", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { PortfolioService().setCover("u", 5, c, flagText(r)); }, "false", {{"失败：", busy}}},
        {"a failed banner save shows the standard bar", "/home/swiper/save", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { HomeSwiperService().save(std::nullopt, QString("k"), std::nullopt, 0, c, presence<HomeSwiper>(r)); },
         "none", {{"失败：", busy}}},
        {"a failed home save shows the standard bar", "/photog/home/save", Fault::bodyCode("1001", busy),
         [](QObject *c, auto r) { PhotogHomeService().save({{"reservable", 0}}, c, presence<PhotogHome>(r)); }, "none",
         {{"失败：", busy}}},
    };
    for (const HandlingCase &row : cases) {
        SCOPED_TRACE(row.name);
        bars.clear();
        faults().add(QLatin1String(row.path), row.answer);
        const auto answered = call<QString>([&](QObject *c, Done<QString> done) {
            row.start(c, [done](QString text) { done(text, CallStatus{}); });
        });
        ASSERT_TRUE(answered.arrived);
        EXPECT_EQ(answered.value->toStdString(), row.value.toStdString());
        QList<Bar> expected;
        for (const auto &[title, content] : row.bars)
            expected.append({title, content});
        EXPECT_EQ(bars, expected);
    }
}

} // namespace
