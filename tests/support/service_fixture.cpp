#include "support/service_fixture.h"

#include "service/write_runner.h"
#include "widget/view_util.h"

#include "widget/theme.h"
#include "model/photog.h"
#include "platform/app_settings.h"
#include "platform/key_value_store.h"
#include "support/memory_credential_store.h"
#include "support/painted_bars.h"
#include "support/shown_bars.h"
#include "service/api_session.h"
#include "service/base_service.h"
#include "service/error_bar.h"
#include "widget/info_bar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include <nlohmann/json.hpp>

namespace vantrel::standin {

void ServiceFixture::useApplicationLook()
{
    static const bool applied = [] {
        Theme::apply(qApp);
        return true;
    }();
    Q_UNUSED(applied);
}

void ServiceFixture::SetUp()
{
    StandInFixture::SetUp();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(_dir.isValid());
    _store = std::make_unique<KeyValueStore>(_dir.filePath(QStringLiteral("store.json")));
    _store->setValue(StoredKeys::version, 1);
    _store->setValue(StoredKeys::platform, "mac");
    _credentials = std::make_unique<MemoryCredentialStore>();
    KeyValueStore::setShared(_store.get());
    CredentialStore::setShared(_credentials.get());
    ASSERT_TRUE(AppSettings::shared().setApiBaseUrl(baseUrl().toString()));
    _context = std::make_unique<QObject>();
    ErrorBar::setHook([this](const QString &title, const QString &content) { bars.append({title, content}); });
    ErrorBar::setWarningHook([this](const QString &content) { warnings.append(content); });
    // Writes wait behind the loading dialog of the page in view, as in the
    // application (none where no page is shown).
    WriteRunner::setWaitHook([](const QString &text) -> std::function<void()> {
        const DialogHandle loading = ViewUtil::showLoading(text);
        return [loading] { ViewUtil::hideLoading(loading); };
    });
    signOut();
    requestLog().clear();
}

void ServiceFixture::TearDown()
{
    // Writes still on their way (and the reads after them) end against this
    // test's stand-in, not the next test's: a write of the same body there
    // would join one left running here.
    (void)waitFor([] { return WriteRunner::running() == 0; }, 10000);
    signOut();
    _context.reset();
    ErrorBar::setHook({});
    ErrorBar::setWarningHook({});
    WriteRunner::setWaitHook({});
    WriteRunner::forgetUnsettled();
    BaseService::setRequestTimeout(std::chrono::seconds(60));
    AppSettings::shared().resetToDefaults();
    KeyValueStore::setShared(nullptr);
    CredentialStore::setShared(nullptr);
    _credentials.reset();
    _store.reset();
    StandInFixture::TearDown();
}

void ServiceFixture::signIn(const DemoSession &session)
{
    const auto record = standIn().accounts().photog({session.gid, session.sid}, session.token);
    auto account = std::make_shared<Photog>(Photog::fromJson(record));
    bool stored = false;
    ApiSession::shared().storeAccount(account, _context.get(), [&](bool) { stored = true; });
    ASSERT_TRUE(waitFor([&] { return stored; }));
}

void ServiceFixture::signOut()
{
    bool removed = false;
    ApiSession::shared().removeAccount(_context.get(), [&](bool) { removed = true; });
    ASSERT_TRUE(waitFor([&] { return removed; }));
}

void ServiceFixture::runContract(const QList<ContractRow> &rows)
{
    for (const ContractRow &row : rows) {
        SCOPED_TRACE(row.method);
        requestLog().clear();
        const auto answered = call<bool>([&](QObject *c, Done<bool> done) {
            row.start(c, [done](bool ok) { done(ok, CallStatus{}); });
        });
        ASSERT_TRUE(answered.arrived);
        EXPECT_EQ(*answered.value, row.succeeds);
        ASSERT_EQ(requestLog().size(), 1);
        const LoggedRequest request = requestLog().all().first();
        EXPECT_EQ(request.verb.toStdString(), row.verb);
        EXPECT_EQ(request.path.toStdString(), row.path);
        EXPECT_EQ(QString::fromUtf8(wire(request)).toStdString(), QString::fromUtf8(row.wire).toStdString());
    }
}

LoggedRequest ServiceFixture::lastRequest(const QString &path)
{
    const QList<LoggedRequest> requests = requestLog().forPath(path);
    return requests.isEmpty() ? LoggedRequest{} : requests.last();
}

QByteArray ServiceFixture::wire(const LoggedRequest &request)
{
    return request.verb == "POST" ? request.body : request.query;
}

QStringList ServiceFixture::takeInfoBars(QWidget *root)
{
    // A bar that was painted and has run out since still counts; of the
    // living ones, only what a person can see.
    QStringList out = test::takePaintedBars(root);
    for (InfoBar *bar : test::seenInfoBars(root)) {
        if (bar->property("taken").toBool())
            continue;
        out.append(bar->title() + QLatin1Char('|') + bar->content());
        bar->setProperty("taken", true);
        test::markBarTaken(bar);
    }
    return out;
}

void ServiceFixture::settlePictures(int quietMs, int timeoutMs)
{
    settleRequests(quietMs, timeoutMs);
    ASSERT_TRUE(waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    // The workers' results reach their views through queued signals.
    QCoreApplication::processEvents();
}

void ServiceFixture::saveShot(QWidget *widget, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::pageBackground());
    widget->render(&image);
    image.save(path);
}

} // namespace vantrel::standin
