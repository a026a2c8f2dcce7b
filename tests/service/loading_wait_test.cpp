// The loading dialog over a call that does not answer: after a few seconds
// it offers to stop waiting, and stopping ends the call at once; whatever
// the backend answers later is dropped.
#include "service/base_service.h"
#include "service/call_wait.h"
#include "service/error_bar.h"
#include "service/service_rules.h"
#include "service/write.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "support/stop_waiting.h"

#include "platform/overlay_host.h"
#include "support/service_fixture.h"
#include "support/shown_bars.h"
#include "widget/loading_dialog.h"
#include "widget/view_util.h"

#include "fault.h"
#include "route_reply.h"
#include "route_request.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

namespace vantrel::standin {
namespace {

using Json = nlohmann::ordered_json;

class LoadingWaitTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
        LoadingDialog::setStopOfferMs(50);
        signInAsMain();
    }
    void TearDown() override
    {
        LoadingDialog::setStopOfferMs(LoadingDialog::kStopOfferMs);
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        ServiceFixture::TearDown();
    }

    LoadingDialog *shownLoading(const DialogHandle &handle) const
    {
        return qobject_cast<LoadingDialog *>(handle.dialog());
    }

    std::unique_ptr<QWidget> page;
};

TEST_F(LoadingWaitTest, StoppingEndsTheSilentCallAtOnceAndSendsItNoMore)
{
    struct Case
    {
        const char *name;
        Fault fault;
    };
    // Silent: the call would wait for two minutes (two tries). Slow: its
    // answer comes after the user stopped waiting.
    const QList<Case> cases = {{"silent backend", Fault::silence()}, {"late answer", Fault::delay(600)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        faults().add(QStringLiteral("/project/count"), c.fault);
        requestLog().clear();
        const DialogHandle loading = ViewUtil::showLoading(QStringLiteral("正在加载"));
        int answers = 0;
        QString code;
        BaseService().getData(QStringLiteral("/project/count"), Json::object(), context(), [&](const Json &answer) {
            ++answers;
            code = QString::fromStdString(answer.value("code", std::string()));
            ViewUtil::hideLoading(loading);
        });
        LoadingDialog *dialog = shownLoading(loading);
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(dialog->stopButton()->isVisible()) << "no offer at once";
        ASSERT_TRUE(waitFor([&] { return dialog->stopButton()->isVisible(); }));
        EXPECT_TRUE(test::seenByUser(dialog->stopButton()));
        EXPECT_EQ(dialog->stopButton()->text(), QStringLiteral("停止等待"));
        QTest::mouseClick(dialog->stopButton(), Qt::LeftButton);
        EXPECT_EQ(answers, 1) << "the caller hears of it at once";
        EXPECT_EQ(code, CallWait::stoppedCode());
        EXPECT_FALSE(loading.isOpen());
        settleRequests(800);
        EXPECT_EQ(answers, 1) << "a late answer is dropped";
        EXPECT_EQ(requestLog().forPath(QStringLiteral("/project/count")).size(), 1) << "not sent again";
        faults().clear();
    }
}

TEST_F(LoadingWaitTest, ACallThatAnswersInTimeIsNotTouchedAndOthersRunOn)
{
    const DialogHandle loading = ViewUtil::showLoading();
    std::optional<QString> waited;
    BaseService().getData(QStringLiteral("/project/count"), Json::object(), context(), [&](const Json &answer) {
        waited = QString::fromStdString(answer.value("code", std::string()));
        ViewUtil::hideLoading(loading);
    });
    ASSERT_TRUE(waitFor([&] { return waited.has_value(); }));
    EXPECT_EQ(*waited, QStringLiteral("0000"));
    EXPECT_FALSE(loading.isOpen());

    // A call started later (not by the code that opened the dialog) is not
    // the dialog's: stopping leaves it running.
    faults().add(QStringLiteral("/project/count"), Fault::delay(300));
    const DialogHandle second = ViewUtil::showLoading();
    QApplication::processEvents();
    std::optional<QString> other;
    BaseService().getData(QStringLiteral("/project/count"), Json::object(), context(), [&](const Json &answer) {
        other = QString::fromStdString(answer.value("code", std::string()));
    });
    LoadingDialog *dialog = shownLoading(second);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([&] { return dialog->stopButton()->isVisible(); }));
    QTest::mouseClick(dialog->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(second.isOpen());
    EXPECT_FALSE(other.has_value());
    ASSERT_TRUE(waitFor([&] { return other.has_value(); }));
    EXPECT_EQ(*other, QStringLiteral("0000"));
}

// A declared write whose listeners read again once it has ended.
const Write &kLoadingWaitSave = declareWrite(Write::post(QStringLiteral("/t/save"), {Events::storageUpdated}));

TEST_F(LoadingWaitTest, StoppingAWriteEndsTheWaitNotTheWrite)
{
    // The write is carried out a moment after the user stopped waiting; its
    // screen must say that the result is unknown, never that it failed, and
    // read again only once the write has ended.
    int carried = 0;
    standIn().routes().addPublic(RouteVerb::PostWrite, "/t/save", [&](const RouteRequest &) {
        ++carried;
        return RouteReply::success(Json{{"id", 7}});
    });
    faults().add(QStringLiteral("/t/save"), Fault::delay(600));
    std::optional<Written<NoData>> heard;
    int carriedAtReread = -1;
    const auto listener = bus().on(Events::storageUpdated, [&](const QVariant &) { carriedAtReread = carried; });
    BaseService().write(kLoadingWaitSave, Json::object(), context(), [&](const Written<NoData> &w) { heard = w; });
    ASSERT_TRUE(test::pressStopWaiting(page.get()));
    ASSERT_TRUE(heard.has_value()) << "the caller hears of it at once";
    EXPECT_EQ(heard->ending, WriteEnding::StillUnknown);
    for (const LoadingDialog *shown : page->findChildren<LoadingDialog *>())
        EXPECT_FALSE(shown->isVisible()) << "the wait is gone";
    EXPECT_TRUE(bars.isEmpty()) << "no failure is told";
    EXPECT_EQ(warnings, QStringList{CallStatus::stoppedUnknownMessage()});
    EXPECT_EQ(carriedAtReread, -1) << "no read before the write has ended";
    ASSERT_TRUE(waitFor([&] { return carriedAtReread != -1; }));
    bus().off(listener);
    EXPECT_EQ(carriedAtReread, 1) << "the fresh read comes after the write was carried out";
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/t/save")).size(), 1) << "not sent again";
}

} // namespace
} // namespace vantrel::standin
