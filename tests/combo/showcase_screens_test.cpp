// The showcase's screens on the in-process stand-in: the pane, the profile,
// the partial saves of the home page record, paging and the screenshots.

#include "support/layout_checks.h"
#include "support/screen_fixture.h"

#include "controller/home/home_controller.h"
#include "iconfont/icon_font.h"
#include "controller/main/main_controller.h"
#include "controller/photog_home/footprint_list.h"
#include "controller/photog_home/menu_list_model.h"
#include "controller/photog_home/photog_home_controller.h"
#include "controller/photog_home/photog_info_controller.h"
#include "controller/photog_home/showcase_rules.h"
#include "page/photog_home/footprint_dialogs.h"
#include "page/photog_home/home_content_view.h"
#include "page/photog_home/home_pickers.h"
#include "page/photog_home/info_editor_view.h"
#include "page/photog_home/photog_card_dialog.h"
#include "page/photog_home/photog_pane.h"
#include "page/photog_home/tabs_editor_view.h"
#include "page/photog_home/temp_selector_views.h"
#include "platform/app_settings.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "qiniu/base/storage/storage.h"
#include "service/write_runner.h"
#include "support/fake_file_dialogs.h"
#include "utils/image/qr_matrix.h"
#include "widget/common_dialog.h"
#include "widget/toggle_switch.h"
#include "widget/read_failed_view.h"
#include "widget/crop/crop_editor_view.h"
#include "widget/dialog_panel.h"
#include "support/stop_waiting.h"
#include "widget/loading_dialog.h"
#include "widget/crop/crop_image_dialog.h"
#include "widget/my_floating_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace vantrel::standin {
namespace {

// Runs the showcase screens against the in-process server. SetUp signs in and opens the home page,
// and a test puts one view at a time on that page through show(). The test then drives the view or
// its controller, may inject failures through faults(), and judges the outcome by the view's state
// and by the requests logged, which body() and count() read. Saves and reads are asynchronous, so
// a test waits for a callback or a state before it checks.
class ShowcaseScreens : public ScreenFixture
{
protected:
    void SetUp() override
    {
        // A failed ASSERT returns from the function it stands in and no further, so a failure
        // inside the base SetUp would still let this one run on. The check after this call stops
        // it.
        ScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Pictures the application names by path come from the stand-in too.
        ASSERT_TRUE(AppSettings::shared().setCdnBaseUrl(baseUrl().toString() + QStringLiteral("/cdn/")));
        // The hook captures this fixture and sends the storage library's region query to the
        // in-process server. It outlives SetUp, so TearDown has to replace it before the fixture
        // is destroyed, or a later upload would call through a dangling pointer.
        ShowcaseRules::setStorageSetup([this](Storage &storage) {
            storage.config().defaultHostProvider()->setRegionQueryEndpoint(baseUrl().toString() + "/qiniu-uc");
        });
        home = openSignedInHome(mainSession());
        ASSERT_TRUE(home);
    }

    void TearDown() override
    {
        // The order matters: the hook that points at this fixture goes first, then the view is
        // deleted while the session and the server are still up, and the base class takes those
        // down last.
        ShowcaseRules::setStorageSetup({});
        // The pointer is null when no view was shown or the view has already been deleted, and
        // deleting null does nothing.
        delete shown.data();
        ScreenFixture::TearDown();
    }

    // Puts a view on the page, filling it.
    template <class W> W *show(W *view)
    {
        // The old view is deleted before the new one is placed, so a pointer kept from an earlier
        // show() dangles from here on. The argument was built before this call, though: in
        // show(new PhotogPane) the new pane's constructor runs while the old pane still exists.
        delete shown.data();
        // The page becomes the view's Qt parent, so a view still shown when the page is destroyed
        // is deleted with it.
        view->setParent(page);
        view->setGeometry(page->rect());
        view->show();
        shown = view;
        return view;
    }

    // Reads the last request to the path as a form body. QUrlQuery leaves "+" as it is, so a test
    // whose expected value contains a blank has to replace "+" itself.
    QUrlQuery body(const QString &path) { return QUrlQuery(QString::fromUtf8(wire(lastRequest(path)))); }
    // Counts the requests to the path logged so far, whichever step sent them. Where earlier steps
    // may have sent some, a test notes the count first and compares against that, as in saves + 1.
    int count(const QString &path) { return int(requestLog().forPath(path).size()); }

    // Renders the window to build/shots/showcase at 1318 x 720 and 1920 x 1080.
    void shoot(const QString &name, bool both = true)
    {
        // show() sets the geometry once, so the callback fits the view to the page again for the
        // size being shot. It checks the pointer because a screenshot may be taken with no view
        // shown.
        shootWindow(QStringLiteral("showcase"), name, both ? bothSizes() : QList<QSize>{QSize(1318, 720)}, [this] {
            if (shown)
                shown->setGeometry(page->rect());
        });
    }

    // A QPointer, so a view deleted elsewhere, for instance by a test that closes the form itself,
    // reads as null here and is not deleted a second time.
    QPointer<QWidget> shown;
    HomeController *home = nullptr;
};

TEST_F(ShowcaseScreens, PaneShowsOneBodyAndKeepsOneController)
{
    // This lease lasts to the end of the test, so the controller does not depend on either pane to
    // stay alive while one replaces the other.
    auto first = Registry::shared().leaseNew<PhotogHomeController>();
    auto *pane = show(new PhotogPane);
    EXPECT_EQ(pane->selectedTab(), 0);
    EXPECT_TRUE(qobject_cast<TempSelectorView *>(pane->body()));
    QWidget *header = pane->header();
    // Tab 0 is already selected at the start, so the walk leaves it first and returns to it last.
    // That way its body is also built once after a switch.
    for (int tab : {1, 2, 3, 4, 0}) {
        pane->selectTab(tab);
        EXPECT_EQ(pane->header(), header);
        // The sum is taken before events are processed, so the replaced body must have left the
        // pane by the time selectTab() returns. The header is compared by address: it has to be
        // the same widget, not one rebuilt to look alike.
        const int bodies = int(pane->findChildren<TempSelectorView *>().size() + pane->findChildren<InfoEditorView *>().size()
                               + pane->findChildren<HomePageContentView *>().size()
                               + pane->findChildren<TabsEditorView *>().size()
                               + pane->findChildren<TempPortSelectorView *>().size());
        QApplication::processEvents();
        EXPECT_EQ(bodies, 1) << tab;
    }
    // A second lease while the first holds (the pane opened again) keeps one.
    PhotogHomeController *held = PhotogHomeController::find();
    ASSERT_TRUE(held);
    // The second pane is constructed before show() deletes the first, so for a moment two panes
    // and the lease above use the controller together.
    auto *again = show(new PhotogPane);
    EXPECT_EQ(again->selectedTab(), 0);
    EXPECT_EQ(PhotogHomeController::find(), held);
}

TEST_F(ShowcaseScreens, NameOnlySaveSendsNoPicturesAndKeepsPlace)
{
    auto *view = show(new InfoEditorView(false));
    PhotogInfoController *c = view->controller();
    ASSERT_TRUE(c);
    // A copy, because the save may change the record that home->photog() points to, and the checks
    // below need the values from before it.
    const Photog before = *home->photog();
    view->nameBox()->setText(QStringLiteral("光影工作室"));
    // QLineEdit emits textEdited for typing but not for setText(), so the signal is sent by hand
    // to make the form notice the edit.
    emit view->nameBox()->textEdited(view->nameBox()->text());
    EXPECT_TRUE(view->saveButton()->isVisibleTo(view));
    bool done = false;
    bool ok = false;
    view->save([&](bool saved) {
        ok = saved;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(ok);
    const QUrlQuery sent = body(QStringLiteral("/photog/info/update"));
    EXPECT_EQ(sent.queryItemValue("nickname"), "光影工作室");
    EXPECT_FALSE(sent.hasQueryItem("avatar"));
    EXPECT_FALSE(sent.hasQueryItem("wxQrCode"));
    EXPECT_EQ(sent.queryItemValue("province"), before.province.value_or(QString()));
    EXPECT_EQ(sent.queryItemValue("cityNew"), before.cityNew.value_or(QString()));
    // The intro is sent exactly when the account had one: an account without an intro must not
    // gain an empty one through a save of the name.
    EXPECT_EQ(sent.hasQueryItem("intro"), before.intro.has_value());
    const QStringList keys = [&] {
        QStringList out;
        for (const auto &item : sent.queryItems())
            out << item.first;
        return out;
    }();
    // The full order is cut down to the keys that were sent and then compared with them. A missing
    // optional key such as "address" drops out of both lists and passes, while a key in the wrong
    // place, a repeated key or an unlisted one such as "avatar" makes the lists differ.
    QStringList order{"nickname", "intro", "province", "cityNew", "address", "location", "contactNum", "redBookId"};
    order.removeIf([&](const QString &k) { return !keys.contains(k); });
    EXPECT_EQ(keys, order);
    EXPECT_FALSE(c->isChanged());
}

// 店铺资料 saved under "close applied", and under "lost" with 停止等待: the
// account is read again once the request has ended, so the 简介 shown when
// the form opens again is the backend's, not an empty box.
TEST_F(ShowcaseScreens, TheIntroShowsTheBackendsTextAfterALostSave)
{
    // In the silent case no answer comes, so the request ends when this timeout passes. At 1500 ms
    // it ends well inside the 10000 ms allowed below for running writes to finish.
    BaseService::setRequestTimeout(std::chrono::milliseconds(1500));
    const int stopOffer = LoadingDialog::stopOfferMs();
    // The offer to stop waiting comes after 50 ms, long before the 1500 ms timeout, so the button
    // can be pressed while the request is still open. The setting is static, so the former value
    // is put back at the end.
    LoadingDialog::setStopOfferMs(50);
    const struct
    {
        const char *name;
        bool stopped;
        QString intro;
    } cases[] = {
        {"close applied", false, QStringLiteral("十年婚纱摄影，专注自然光")},
        {"lost then stopped", true, QStringLiteral("新店开张，欢迎预约")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *view = show(new InfoEditorView(false));
        auto *intro = view->findChild<QPlainTextEdit *>(QStringLiteral("infoIntro"));
        ASSERT_TRUE(intro);
        intro->setPlainText(c.intro);
        const int saves = count(QStringLiteral("/photog/info/update"));
        // The backend carries the save out and then fails to answer. It therefore holds the new
        // intro while the form has no word of it, which is the state this test is about.
        faults().add(QStringLiteral("/photog/info/update"),
                     Fault::afterApplying(c.stopped ? Fault::silence() : Fault::closeConnection()));
        // Empty means the callback has not run, which a plain bool could not tell apart from a
        // save answered with false.
        std::optional<bool> saved;
        view->save([&](bool ok) { saved = ok; });
        if (c.stopped) {
            ASSERT_TRUE(test::pressStopWaiting(page));
            ASSERT_TRUE(saved.has_value());
            EXPECT_FALSE(*saved) << "not known: the form stays as typed";
            EXPECT_EQ(intro->toPlainText(), c.intro);
        }
        ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
        // The form closes; the account shown follows the backend.
        delete shown.data();
        // After a stopped wait the form has its answer but the write is still running. The account
        // is read again when that write ends, so the checks wait for the runner first and for the
        // record second.
        ASSERT_TRUE(waitFor([&] { return WriteRunner::running() == 0; }, 10000));
        ASSERT_TRUE(waitFor([&] { return home->photog() && home->photog()->intro == c.intro; }));
        auto *again = show(new InfoEditorView(false));
        auto *shownIntro = again->findChild<QPlainTextEdit *>(QStringLiteral("infoIntro"));
        ASSERT_TRUE(shownIntro);
        EXPECT_EQ(shownIntro->toPlainText(), c.intro);
        // One more than before: neither the lost answer, nor the stop, nor opening the form again
        // sent the save a second time.
        EXPECT_EQ(count(QStringLiteral("/photog/info/update")), saves + 1);
        faults().clear();
    }
    LoadingDialog::setStopOfferMs(stopOffer);
}

// "保存" comes with the first edit and goes after the save without moving
// the form: a click aimed at a field lands on that field.
TEST_F(ShowcaseScreens, TheSaveButtonComesAndGoesWithoutMovingTheForm)
{
    auto *view = show(new InfoEditorView(false));
    PhotogInfoController *c = view->controller();
    ASSERT_TRUE(c);
    ASSERT_FALSE(view->saveButton()->isVisibleTo(view));
    // Lets pending layout work finish, so that the position noted below is the settled one and a
    // later difference can be put down to the button.
    QApplication::processEvents();
    // The position is taken relative to the view, so a move of the window or the page does not
    // count, while a shift of the box inside the form does.
    const auto nameAt = [&] { return view->nameBox()->mapTo(view, QPoint(0, 0)); };
    const QPoint before = nameAt();
    view->nameBox()->setFocus();
    // A simulated key press goes through the line edit's own input handling, which emits
    // textEdited as a person's typing does.
    QTest::keyClick(view->nameBox(), 'x');
    ASSERT_TRUE(view->saveButton()->isVisibleTo(view));
    QApplication::processEvents();
    EXPECT_EQ(nameAt(), before) << "the first edit";
    bool done = false;
    view->save([&](bool) { done = true; });
    // The callback and the hiding of the button are awaited together, because the position is
    // worth comparing only after the button has gone.
    ASSERT_TRUE(waitFor([&] { return done && !view->saveButton()->isVisibleTo(view); }));
    QApplication::processEvents();
    EXPECT_EQ(nameAt(), before) << "after the save";
}

TEST_F(ShowcaseScreens, AFailedPutShowsNoPictureAndSavesNoKey)
{
    auto *view = show(new InfoEditorView(false));
    PhotogInfoController *c = view->controller();
    // Each failed step of the upload: the token refused or empty, the put
    // refused, and a put answered without a key. ("0001" is not among them:
    // it signs the account out and leaves the page.)
    const struct
    {
        const char *what;
        const char *path;
        Fault fault;
    } rows[] = {
        {"token refused", "/qiniu/token", Fault::bodyCode(QStringLiteral("9999"), QStringLiteral("系统繁忙"))},
        {"empty token", "/qiniu/token", Fault::successWith(R"("")")},
        {"put refused", "/up", Fault::httpStatus(400)},
        {"no key", "/up", Fault::successWith("{}")},
    };
    for (const auto &row : rows) {
        // The first two rows fail before a picture is sent and the last two fail at the put
        // itself, so between them they break both requests of the upload.
        faults().add(QString::fromLatin1(row.path), row.fault);
        const int puts = count(QStringLiteral("/up"));
        bool done = false;
        bool ok = true;
        // Four bytes, the JPEG start and end markers with no picture between them, are enough here
        // because the rows test the upload's failures and not the image. The flag starts as true,
        // so the false checked below must have come from the callback.
        c->uploadAvatar(QByteArray("\xFF\xD8\xFF\xD9", 4), [&](bool stored) {
            ok = stored;
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; })) << row.what;
        EXPECT_FALSE(ok) << row.what;
        EXPECT_FALSE(c->avatarKey()) << row.what;
        EXPECT_TRUE(c->avatarBytes().isEmpty()) << row.what;
        EXPECT_FALSE(c->isChanged()) << row.what;
        EXPECT_FALSE(topDialog()) << row.what << ": the loading dialog closes";
        // The token rows stop before the put, so a put is expected for the "/up" rows alone. The
        // check asks for more than before rather than exactly one more, which leaves room for a
        // repeated attempt.
        if (QLatin1String(row.path) == QLatin1String("/up")) {
            EXPECT_GT(count(QStringLiteral("/up")), puts) << row.what << ": the put went out";
        }
    }
    // No baseline is needed: nothing in this test calls save, so a single request to this path
    // would mean the upload started one by itself.
    EXPECT_EQ(count(QStringLiteral("/photog/info/update")), 0) << "no save without a key";
}

TEST_F(ShowcaseScreens, ACropFinishedAfterTheFormClosedSavesTheAvatarAlone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("logo.jpg"));
    QImage logo(120, 120, QImage::Format_RGB32);
    logo.fill(QColor(0, 230, 75));
    ASSERT_TRUE(logo.save(file, "JPEG"));
    const Photog before = *home->photog();

    auto *view = show(new InfoEditorView(false));
    // An edit the closed form never saved must not go out with the avatar.
    view->nameBox()->setText(QStringLiteral("未保存的名字"));
    emit view->nameBox()->textEdited(view->nameBox()->text());
    // The file dialog's answer is queued before pickAvatar() asks for it, so no real dialog has to
    // be worked.
    files->addFilesAnswer({file});
    view->pickAvatar();
    // The crop page closes in its own time, so it is held by a QPointer: the failure message
    // further down can then tell a page that is gone from one that shows an error.
    QPointer<CropImageDialog> crop;
    ASSERT_TRUE(waitFor([&] { return (crop = qobject_cast<CropImageDialog *>(topDialog())) != nullptr; }));
    // The picture has to be loaded and the crop frame has to have a size before done() is called,
    // since an empty frame would leave nothing to cut out.
    ASSERT_TRUE(waitFor([&] { return crop && crop->isLoaded() && !crop->editor()->frameRect().isEmpty(); }));
    // Deletes the form while the crop page is still open. From here view dangles, and the
    // controller lives on through the crop page's hold alone.
    delete shown.data();
    ASSERT_TRUE(PhotogInfoController::find()) << "the crop page keeps the controller";
    crop->done();
    // Eight seconds cover the crop, the upload and the save one after the other. On failure the
    // message gives the number of puts and the page's error text, which shows which of the steps
    // was reached.
    ASSERT_TRUE(waitFor([&] { return count(QStringLiteral("/photog/info/update")) == 1; }, 8000))
        << "puts: " << count(QStringLiteral("/up")) << (crop ? crop->errorText().toStdString() : std::string(" page gone"));
    const QUrlQuery sent = body(QStringLiteral("/photog/info/update"));
    EXPECT_TRUE(sent.queryItemValue("avatar", QUrl::FullyDecoded).startsWith(QStringLiteral("image/avatar/")))
        << sent.toString().toStdString();
    // The name sent must be the stored one and not the text typed above. The "+" of the form
    // encoding is turned back into a blank before comparing, since QUrlQuery does not do that.
    EXPECT_EQ(sent.queryItemValue("nickname", QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' ')),
              before.nickname);
    EXPECT_EQ(sent.queryItemValue("province", QUrl::FullyDecoded), before.province.value_or(QString()));
    ASSERT_TRUE(waitFor([] { return PhotogInfoController::find() == nullptr; }))
        << "the controller goes with the crop page's hold";
}

// True when the picture is the QR code of the text: the module grid read
// from the centres of its cells equals the one encoded from the text.
bool showcaseIsQrOf(const QImage &picture, const QString &text)
{
    // The text is encoded again and the grids are compared, so the picture has to match module for
    // module; a code that reads the same but is laid out otherwise returns false. So does a text
    // that cannot be encoded, a null picture or one that is not square.
    const QrMatrix matrix = QrMatrix::encode(text);
    if (matrix.isEmpty() || picture.isNull() || picture.width() != picture.height())
        return false;
    const int n = matrix.modules();
    // The picture is taken to have the usual quiet zone of 4 modules on each side, which makes n +
    // 8 cells across. With n = 21 and a width of 290 pixels a cell is 290 / 29 = 10 pixels.
    const double cell = double(picture.width()) / (n + 8);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Skips the 4 margin cells and adds half a cell to reach the middle, where a blurred
            // edge does no harm. With 10-pixel cells module 0 is read at pixel 45 and module 20 at
            // 245.
            const QPoint centre(int((x + 4.5) * cell), int((y + 4.5) * cell));
            if ((qGray(picture.pixel(centre)) < 128) != matrix.isDark(x, y))
                return false;
        }
    return true;
}

TEST_F(ShowcaseScreens, MiniCodesAreQrCodesOfTheirPages)
{
    const qint64 gid = mainSession().gid;
    const struct
    {
        const char *path;
        FormItems form;
        QString text;
    } rows[] = {
        {"/photog/mini/code", {{"width", "375"}}, QStringLiteral("vantrel://home?gid=%1").arg(gid)},
        {"/combo/mini/code", {{"width", "240"}, {"pid", "1"}}, QStringLiteral("vantrel://combo/detail?id=1")},
        {"/portfolio/list/mini/code", {{"width", "240"}, {"tab", "2"}},
         QStringLiteral("vantrel://portfolio/list?gid=%1&tab=2").arg(gid)},
    };
    for (const auto &row : rows) {
        const HttpAnswer answer = postForm(QLatin1String(row.path), row.form, &mainSession());
        // An answer without "data" becomes an empty string, which then fails the prefix check
        // below with the path in the message instead of throwing.
        const QString url = QString::fromStdString(answer.json().value("data", std::string()));
        ASSERT_TRUE(url.startsWith(QLatin1String("data:image/png;base64,"))) << row.path;
        // Everything after the first comma is the base64 text. That alphabet has no comma of its
        // own, so the split cannot cut the picture short.
        const QImage code = QImage::fromData(QByteArray::fromBase64(url.section(QLatin1Char(','), 1).toLatin1()), "PNG");
        EXPECT_TRUE(showcaseIsQrOf(code, row.text)) << row.path;
    }
    // A case's code is a stored PNG on the CDN.
    const HttpAnswer cases = get(QStringLiteral("/home/case/list"), &mainSession());
    const QUrl first(QString::fromStdString(cases.json()["data"][0]["code"].get<std::string>()));
    // Only the path of the stored address is used, and the request goes out without a session: the
    // picture must be readable by someone who is not signed in.
    const HttpAnswer png = get(first.path(), nullptr);
    EXPECT_TRUE(showcaseIsQrOf(QImage::fromData(png.body, "PNG"), QStringLiteral("vantrel://case/detail?id=1")))
        << first.toString().toStdString();
}

// A member tile moved whose answer is lost after the move was made: the
// tiles are read again and stand in the backend's order.
TEST_F(ShowcaseScreens, AMemberMoveOfUnknownOutcomeReadsTheTilesAgain)
{
    auto hold = PhotogInfoController::acquire();
    PhotogInfoController *c = hold->get();
    ASSERT_TRUE(waitFor([&] { return c->membersLoaded(); }));
    // The first tile is the one that adds a member; the members follow it.
    ASSERT_GE(c->members().size(), 3);
    // With the tiles as add, A, B the ids noted are those of A and B. Moving tile 1 to place 2
    // should leave add, B, A, which the two checks after the wait confirm.
    const qint64 first = c->members().at(1).id;
    const qint64 second = c->members().at(2).id;
    faults().add(QStringLiteral("/home/member/reorder"), Fault::afterApplying(Fault::closeConnection()));
    std::optional<WriteEnding> answer;
    c->reorderMember(1, 2, [&](WriteEnding ending) { answer = ending; });
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    // The ending stays "unknown" although the backend made the move: reading the tiles again
    // corrects what is shown but does not turn the answer into a success.
    EXPECT_EQ(answer, WriteEnding::StillUnknown);
    EXPECT_EQ(count(QStringLiteral("/home/member/reorder")), 1);
    ASSERT_TRUE(waitFor([&] { return c->members().size() >= 3 && c->members().at(1).id == second; }));
    EXPECT_EQ(c->members().at(2).id, first);
    EXPECT_TRUE(warnings.contains(CallStatus::unknownMessage())) << warnings.join(" / ").toStdString();
}

TEST_F(ShowcaseScreens, AFailedSaveKeepsTheEditorOpenWithItsPicture)
{
    // Each editor puts its new picture, then its owner saves: a refused
    // save leaves the editor open with the stored key, and the retry saves
    // without a second put and closes it.
    auto hold = PhotogInfoController::acquire();
    PhotogInfoController *c = hold->get();
    ASSERT_TRUE(waitFor([&] { return c->membersLoaded(); }));
    auto *content = show(new HomePageContentView);
    const QByteArray jpeg("\xFF\xD8\xFF\xD9", 4);
    int answered = 0;
    // Wraps an editor's callback so that the test can count the answers. A refused save changes
    // little that could be waited for on the screen, so the loop below waits for this count to
    // grow. The callback is copied into the inner lambda because the answer comes after this call
    // has returned.
    const auto counted = [&answered](std::function<void(bool)> finished) {
        return [&answered, finished](bool ok) {
            ++answered;
            finished(ok);
        };
    };
    const struct
    {
        const char *path;
        // Opening is put off until the row's turn, so the two editors are not open at once. The
        // result is the editor and a function that saves it, which lets one loop drive two
        // unrelated dialog classes.
        std::function<std::pair<QWidget *, std::function<void()>>()> open;
    } rows[] = {
        {"/home/member/save",
         [&]() -> std::pair<QWidget *, std::function<void()>> {
             // Index 1 is the first real member, as tile 0 is the one that adds. Its id goes along
             // with the save, so this row edits an existing member while the banner row below
             // creates a new one.
             MemberEditDialog::open(page, c->members().value(1),
                                    [c, counted](const QMap<QString, QString> &map, std::function<void(bool)> finished) {
                                        c->saveMember(map, c->members().value(1).id,
                                                      [told = counted(finished)](WriteEnding ending) {
                                                          told(carriedOut(ending));
                                                      });
                                    });
             QPointer<MemberEditDialog> dialog = topDialog() ? topDialog()->findChild<MemberEditDialog *>() : nullptr;
             if (dialog)
                 dialog->setPhoto(jpeg);
             return {dialog, [dialog] {
                         if (dialog)
                             dialog->save();
                     }};
         }},
        {"/home/swiper/save",
         [&]() -> std::pair<QWidget *, std::function<void()>> {
             SwiperEditDialog::open(page, std::nullopt,
                                    [content, counted](const QVariantMap &map, std::function<void(bool)> finished) {
                                        content->saveSwiper(map, std::nullopt, counted(finished));
                                    });
             QPointer<SwiperEditDialog> dialog = topDialog() ? topDialog()->findChild<SwiperEditDialog *>() : nullptr;
             if (dialog) {
                 dialog->setCover(jpeg);
                 dialog->setTarget(1, 1, QStringLiteral("套系"));
             }
             return {dialog, [dialog] {
                         if (dialog)
                             dialog->save();
                     }};
         }},
    };
    for (const auto &row : rows) {
        const auto [opened, save] = row.open();
        // Closing may delete the editor, so the wait after the retry accepts both a null pointer
        // and a hidden widget.
        QPointer<QWidget> dialog = opened;
        ASSERT_TRUE(dialog) << row.path;
        faults().add(QLatin1String(row.path), Fault::bodyCode(QStringLiteral("9999"), QStringLiteral("系统繁忙")));
        const int saves = count(QLatin1String(row.path));
        const int before = answered;
        save();
        ASSERT_TRUE(waitFor([&] { return answered > before; })) << row.path;
        // Counted after the refused save was answered, so the upload made for that save is already
        // included. The retry must leave the number unchanged.
        const int puts = count(QStringLiteral("/up"));
        EXPECT_TRUE(dialog && dialog->isVisible()) << row.path << ": the refused save keeps the editor";
        faults().clear();
        save();
        ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible(); })) << row.path;
        // Two requests per row: the refused save and the retry. A higher number would mean that
        // the editor or its owner repeated one unasked.
        EXPECT_EQ(count(QLatin1String(row.path)), saves + 2) << row.path;
        EXPECT_EQ(count(QStringLiteral("/up")), puts) << row.path << ": the stored key is saved again";
        EXPECT_FALSE(topDialog()) << row.path << ": the loading dialog closed";
    }
}

// A banner added in 首页内容 and a 成员介绍 added in 店铺资料, whose answer
// is lost: the editor closes once the fresh read finds it, the page shows
// it once, and a second 保存 (after a lost answer, 停止等待 and the end of
// the request) puts nothing twice on the customers' home page.
TEST_F(ShowcaseScreens, ABannerOrAMemberSavedUnderALostAnswerIsShownOnce)
{
    BaseService::setRequestTimeout(std::chrono::milliseconds(1500));
    const int stopOffer = LoadingDialog::stopOfferMs();
    LoadingDialog::setStopOfferMs(50);
    auto hold = PhotogInfoController::acquire();
    PhotogInfoController *members = hold->get();
    ASSERT_TRUE(waitFor([&] { return members->membersLoaded(); }));
    auto *content = show(new HomePageContentView);
    ASSERT_TRUE(waitFor([&] { return content->swipers().size() > 1; }));
    const QByteArray jpeg("\xFF\xD8\xFF\xD9", 4);
    // Numbers the names from 1 to 4 so that they differ between the rows. The name is typed in for
    // members alone; the checks go by the cover.
    int made = 0;
    const struct
    {
        const char *name;
        bool banner;
        bool stopped;
    } cases[] = {
        {"banner, close applied", true, false},
        {"banner, lost then stopped", true, true},
        {"member, close applied", false, false},
        {"member, lost then stopped", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.banner ? QStringLiteral("/home/swiper/save") : QStringLiteral("/home/member/save");
        const QString name = QStringLiteral("新成员%1").arg(++made);
        QString cover;
        // Opens the editor as its add tile does, fills it, and answers it
        // with the press of its 保存.
        QPointer<QWidget> editor;
        std::function<void()> press;
        if (c.banner) {
            content->addSwiper();
            QPointer<SwiperEditDialog> dialog = topDialog() ? topDialog()->findChild<SwiperEditDialog *>() : nullptr;
            ASSERT_TRUE(dialog);
            dialog->setCover(jpeg);
            editor = dialog;
            // Presses the real button rather than calling save(), so its wiring is tested too. The
            // function is kept because the stopped rows press a second time, once the request has
            // ended.
            press = [dialog] { dialog->findChild<QPushButton *>(QStringLiteral("swiperSave"))->click(); };
        } else {
            // No member and no id are passed, so this is an addition. That is the case where
            // sending twice would leave two entries instead of overwriting one.
            MemberEditDialog::open(page, std::nullopt,
                                   [members](const QMap<QString, QString> &map, std::function<void(bool)> finished) {
                                       members->saveMember(map, std::nullopt, [finished](WriteEnding ending) {
                                           finished(carriedOut(ending));
                                       });
                                   });
            QPointer<MemberEditDialog> dialog = topDialog() ? topDialog()->findChild<MemberEditDialog *>() : nullptr;
            ASSERT_TRUE(dialog);
            dialog->setPhoto(jpeg);
            dialog->findChild<QLineEdit *>(QStringLiteral("memberName"))->setText(name);
            dialog->findChild<QLineEdit *>(QStringLiteral("memberTitle"))->setText(QStringLiteral("摄影师"));
            editor = dialog;
            press = [dialog] { dialog->findChild<QPushButton *>(QStringLiteral("memberSave"))->click(); };
        }
        const int saves = count(path);
        warnings.clear();
        faults().add(path, Fault::afterApplying(c.stopped ? Fault::silence() : Fault::closeConnection()));
        press();
        ASSERT_TRUE(waitFor([&] { return count(path) == saves + 1; }));
        // The picture's key is taken from the request itself. It is fresh for this row's upload,
        // so it serves below to recognise the entry on the page and in the backend without knowing
        // the id it was given.
        cover = QUrlQuery(QString::fromUtf8(wire(lastRequest(path)))).queryItemValue(QStringLiteral("cover"), QUrl::FullyDecoded);
        ASSERT_FALSE(cover.isEmpty());
        if (c.stopped) {
            ASSERT_TRUE(test::pressStopWaiting(page));
            ASSERT_TRUE(editor && editor->isVisible()) << "not known: the editor stays as filled";
            // The second press has to come after the request has ended, since until then the
            // outcome is still open and a look at the backend might miss the entry.
            ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 10000));
            // 保存 again: it looks first, finds it, and closes.
            press();
        }
        ASSERT_TRUE(waitFor([&] { return !editor || !editor->isVisible(); }));
        // Leaves time for a stray second request to show up before the count is checked; without
        // the pause a late repeat would go unseen.
        settleRequests(300);
        EXPECT_EQ(count(path), saves + 1) << "never sent twice";
        // What the page shows, and what the backend holds, past the application.
        const auto withCover = [&cover](const QString &url) { return url.endsWith(cover) ? 1 : 0; };
        int shownCount = 0;
        int heldCount = 0;
        if (c.banner) {
            for (const HomeSwiper &swiper : content->swipers())
                shownCount += withCover(swiper.cover);
            // Asks the backend directly, past the page's own list, so that a duplicate hidden by
            // the page would still be counted.
            const Json answer = get(QStringLiteral("/home/swiper/list"), &mainSession()).json();
            for (const Json &row : answer["data"])
                heldCount += withCover(QString::fromStdString(row.value("cover", "")));
        } else {
            for (const HomeMember &member : members->members())
                shownCount += withCover(member.cover);
            const Json answer = get(QStringLiteral("/home/member/list"), &mainSession()).json();
            for (const Json &row : answer["data"])
                heldCount += withCover(QString::fromStdString(row.value("cover", "")));
        }
        EXPECT_EQ(shownCount, 1);
        EXPECT_EQ(heldCount, 1);
        EXPECT_FALSE(topDialog()) << "the editor and the wait closed";
        faults().clear();
    }
    LoadingDialog::setStopOfferMs(stopOffer);
}

TEST_F(ShowcaseScreens, StandInRefusesANinthBannerABadNameAndPicturesNeverStored)
{
    // A picture key must name an upload of this studio under its own prefix.
    const QString banner = storedPicture(QStringLiteral("image/home/swiper/"));
    const QString avatar = storedPicture(QStringLiteral("image/avatar/"));
    // The object really is stored, but its name carries 999 as the owner. Its refusal below is
    // therefore about whose picture it is and not about a picture that is absent.
    standIn().objects().put(QStringLiteral("image/home/swiper/999-1765843200000.jpg"), "x", nullptr);
    // Each row breaks the rule in one way: a key of this studio that was never uploaded, an upload
    // of another studio, a picture stored under the wrong prefix, or a seeded picture that is no
    // upload.
    const struct
    {
        const char *path;
        const char *key;
        QString value;
    } pictures[] = {
        {"/home/swiper/save", "cover", QStringLiteral("image/home/swiper/%1-1765843299999.jpg").arg(mainSession().gid)},
        {"/home/swiper/save", "cover", QStringLiteral("image/home/swiper/999-1765843200000.jpg")},
        {"/home/swiper/save", "cover", avatar},
        {"/home/swiper/save", "cover", QStringLiteral("seed/banner.jpg")},
        {"/home/member/save", "cover", avatar},
        {"/photog/info/update", "avatar", banner},
        {"/photog/info/update", "wxQrCode", avatar},
    };
    // One form serves all three paths: it carries the fields a banner and a member need, so the
    // picture key is the part that differs from an acceptable request.
    for (const auto &row : pictures)
        EXPECT_NE(postForm(QLatin1String(row.path),
                           {{"targetType", "0"}, {"name", "Ann"}, {"title", "Lead"}, {row.key, row.value}}, &mainSession())
                      .code(),
                  "0000")
            << row.path << " " << row.value.toStdString();
    // The counterpart to the refusals: the avatar key that was refused as a cover and as a QR code
    // is accepted in its own field, so the key itself is good.
    EXPECT_EQ(postForm(QStringLiteral("/photog/info/update"), {{"avatar", avatar}}, &mainSession()).code(), "0000");

    // Three banners are seeded; five more fill the eight.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(postForm(QStringLiteral("/home/swiper/save"), {{"targetType", "0"}, {"cover", banner}}, &mainSession())
                      .code(),
                  "0000")
            << i;
    // Three seeded and five added make eight, so this ninth is refused although its form is the
    // same as the five just accepted.
    EXPECT_NE(postForm(QStringLiteral("/home/swiper/save"), {{"targetType", "0"}, {"cover", banner}}, &mainSession())
                  .code(),
              "0000");
    const struct
    {
        const char *name;
        bool taken;
    } names[] = {
        {"十五个字的工作室名称一二三四五", true}, {"十六个字的工作室名称一二三四五六", false},
        {"A&B", false}, {"A=B", false}, {"A/B", false}, {"A\\B", false}, {"A?B", false}, {"光影", true},
    };
    for (const auto &row : names)
        EXPECT_EQ(postForm(QStringLiteral("/photog/info/update"), {{"nickname", QString::fromUtf8(row.name)}}, &mainSession())
                          .code() == QLatin1String("0000"),
                  row.taken)
            << row.name;
}

TEST_F(ShowcaseScreens, EachPartialSaveSendsOnlyItsKey)
{
    auto *content = show(new HomePageContentView);
    ASSERT_TRUE(waitFor([&] { return content->home().has_value(); }));
    bool done = false;
    content->saveReservable(false, [&](bool) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    // The raw body is compared whole, so an additional field, even an empty one, would fail.
    // Sending the rest of the record along could overwrite what another screen has saved.
    EXPECT_EQ(wire(lastRequest("/photog/home/save")), "reservable=0");
    ASSERT_TRUE(waitFor([&] { return content->home() && content->home()->reservable == 0; }));

    content->setComboEditing(true);
    ASSERT_GE(content->combos().size(), 3);
    // In editing mode the entry at index 0 is not part of what is saved: the body checked below
    // begins with the combo at index 1. Hence three entries are required, to have two combos that
    // can change places.
    const qint64 second = content->combos()[2].id;
    content->reorderCombos(2, 1);
    EXPECT_EQ(content->combos()[1].id, second);
    done = false;
    content->saveCombos([&](bool) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    const QUrlQuery combos = body("/photog/home/save");
    EXPECT_EQ(combos.queryItems().size(), 1);
    EXPECT_TRUE(combos.queryItemValue("combos", QUrl::FullyDecoded).startsWith(QStringLiteral("[{\"id\":%1,").arg(second)));
    EXPECT_FALSE(content->comboEditing());

    auto *menus = show(new TabsEditorView);
    ASSERT_TRUE(waitFor([&] { return menus->home().has_value(); }));
    menus->model()->select(0);
    // The leading blank is deliberate test data: it has to reach the backend as typed, neither
    // trimmed nor lost in the form encoding.
    menus->model()->setTitle(QStringLiteral(" 主页"));
    done = false;
    menus->savePhotogHome([&](bool) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    const QUrlQuery tabs = body("/photog/home/save");
    EXPECT_EQ(tabs.queryItems().size(), 1);
    // The form writes a blank as "+".
    EXPECT_TRUE(tabs.queryItemValue("tabs", QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' '))
                    .startsWith(R"([{"title":" 主页","action":1})"));
    EXPECT_FALSE(menus->publishButton()->isVisibleTo(menus));

    auto *layouts = show(new TempPortSelectorView);
    ASSERT_TRUE(waitFor([&] { return layouts->home().has_value(); }));
    const int portfolio = layouts->portfolioPosition();
    done = false;
    // Positions count from 0 in the view and from 1 in the request, so choosing position 2 sends
    // 3. The portfolio position was noted beforehand to show that choosing a combo layout leaves
    // it alone.
    layouts->choose(true, 2, [&](bool) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(wire(lastRequest("/photog/home/save")), "templateCombo=3");
    EXPECT_EQ(layouts->comboPosition(), 2);
    EXPECT_EQ(layouts->portfolioPosition(), portfolio);

    auto *templates = show(new TempSelectorView);
    ASSERT_TRUE(waitFor([&] { return templates->home().has_value() && !templates->templates().isEmpty(); }));
    const HomeTemplate other = templates->templates().last();
    done = false;
    templates->choose(other, [&](bool) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    // The template goes out by its orderIndex and not by its id, and currentTemplate() reports the
    // same number, so the two must not be mixed up when comparing.
    EXPECT_EQ(wire(lastRequest("/photog/home/save")), QStringLiteral("template=%1").arg(other.orderIndex).toUtf8());
    EXPECT_EQ(templates->currentTemplate(), other.orderIndex);
}

TEST_F(ShowcaseScreens, PickersPageByTwentyAndSaveBeforeClosing)
{
    FeaturedPickerDialog picker(true, {});
    // Three conditions, because a logged request does not mean its answer has been taken in, and
    // not loading is also true before the reading has begun.
    ASSERT_TRUE(waitFor([&] { return count("/combo/list") == 1 && !picker.isLoading() && !picker.items().isEmpty(); }));
    const QUrlQuery first = QUrlQuery(QString::fromUtf8(wire(lastRequest("/combo/list"))));
    EXPECT_EQ(first.queryItemValue("offset"), "0");
    EXPECT_EQ(first.queryItemValue("limit"), "20");
    EXPECT_EQ(first.queryItemValue("status"), "1");
    if (picker.hasMore()) {
        // A page whose read fails leaves the picker as it was; the next
        // scroll to the end asks for the same page again.
        faults().add(QStringLiteral("/combo/list"), Fault::httpStatus(503));
        picker.loadMore();
        ASSERT_TRUE(waitFor([&] { return count("/combo/list") == 2 && !picker.isLoading(); }));
        EXPECT_EQ(picker.items().size(), 20);
        EXPECT_TRUE(picker.hasMore());
        picker.loadMore();
        ASSERT_TRUE(waitFor([&] { return count("/combo/list") == 3 && !picker.isLoading(); }));
        // The offset is 20 and not 40: the failed read did not move the position on, so the page
        // that was missed is the one asked for.
        EXPECT_EQ(QUrlQuery(QString::fromUtf8(wire(lastRequest("/combo/list")))).queryItemValue("offset"), "20");
    }
    for (const PickerItem &item : picker.items())
        EXPECT_EQ(item.status, 1);
    ASSERT_GE(picker.items().size(), 2);
    picker.add(picker.items()[0]);
    picker.add(picker.items()[1]);
    picker.add(picker.items()[0]); // dropped: the second moves up to 1
    ASSERT_EQ(picker.chosen().size(), 1);
    EXPECT_EQ(picker.chosen()[0].id, picker.items()[1].id);
    picker.add(picker.items()[0]); // back at the end, with the highest number
    ASSERT_EQ(picker.chosen().size(), 2);
    EXPECT_EQ(picker.chosen()[1].id, picker.items()[0].id);
    EXPECT_EQ(picker.countLabel()->text(), "已选择 2 个套系");
    bool closed = false;
    // Connected before the save starts, since the picker closes in the course of it and a later
    // connection would miss the signal.
    QObject::connect(&picker, &FeaturedPickerDialog::finished, [&] { closed = true; });
    bool done = false;
    picker.save([&](bool) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(QUrlQuery(QString::fromUtf8(wire(lastRequest("/photog/home/save")))).hasQueryItem("combos"));
}

TEST_F(ShowcaseScreens, FootprintsPageAfterTheFirstAndGroupAcrossPages)
{
    FootprintList list(std::nullopt);
    list.loadData();
    ASSERT_TRUE(waitFor([&] { return !list.isFirstLoading(); }));
    EXPECT_TRUE(list.hasMore());
    const int firstPage = int(list.prints().size());
    if (firstPage == 20) {
        // A page whose read fails leaves the list as it was; the next scroll
        // to the end asks for the same page again.
        faults().add(QStringLiteral("/footprint/list"), Fault::httpStatus(503));
        bool failed = false;
        QObject::connect(&list, &FootprintList::failed, [&] { failed = true; });
        list.loadMore();
        ASSERT_TRUE(waitFor([&] { return failed && !list.isLoading(); }));
        EXPECT_EQ(list.prints().size(), 20);
        EXPECT_TRUE(list.hasMore());
        list.loadMore();
        ASSERT_TRUE(waitFor([&] { return !list.isLoading(); }));
        EXPECT_EQ(QUrlQuery(QString::fromUtf8(wire(lastRequest("/footprint/list")))).queryItemValue("offset"), "20");
        // More pages are expected exactly when the second one came back full. A second page of 7
        // would make 27 prints and end the paging; 20 make 40 and keep it going.
        EXPECT_EQ(list.hasMore(), list.prints().size() == 40);
    }
    int grouped = 0;
    QStringList labels;
    for (const auto &group : list.groups()) {
        grouped += int(group.prints.size());
        labels << group.label;
    }
    // Every print must land in a group and none in two, or the sum would differ from the length of
    // the list.
    EXPECT_EQ(grouped, list.prints().size());
    // removeDuplicates() returns how many entries it removed. Zero means that no label appears
    // twice, so prints of one label that lie on both sides of a page boundary share a single
    // group.
    EXPECT_EQ(labels.removeDuplicates(), 0);
}

TEST_F(ShowcaseScreens, LateAnswersAreDroppedAndClosedDialogsIgnoreThem)
{
    auto *templates = show(new TempSelectorView);
    ASSERT_TRUE(waitFor([&] { return !templates->templates().isEmpty() && count("/home/temp/list") == 1; }));
    // The first category answers late; the one chosen after it stands.
    faults().add(QStringLiteral("/home/temp/list"), Fault::delay(300));
    templates->changeCat(1);
    templates->changeCat(3);
    // Three requests: the first load and one for each category. Category 3 may answer while the
    // delayed answer for category 1 is still to come.
    ASSERT_TRUE(waitFor([&] { return count("/home/temp/list") == 3; }));
    ASSERT_TRUE(waitFor([&] { return templates->templates().size() == 3; }));
    // Waiting 400 ms lets the answer delayed by 300 ms arrive. Without it the check would run too
    // early to notice a late list replacing the current one.
    test::letTimersPass(400);
    QList<qint64> ids;
    for (const HomeTemplate &t : templates->templates())
        ids << t.id;
    EXPECT_EQ(ids, (QList<qint64>{8, 9, 10}));
    EXPECT_EQ(templates->categoryId(), 3);

    // A dialog closed while its list is on the way runs nothing when it comes.
    faults().add(QStringLiteral("/home/case/list"), Fault::delay(200));
    // The dialog has no parent, so the test owns it and deletes it itself once the request is
    // logged but its answer, held back for 200 ms, has not come.
    auto *cases = new CaseDialog;
    ASSERT_TRUE(waitFor([&] { return count("/home/case/list") == 1; }));
    delete cases;
    test::letTimersPass(300);
    // There is no value to compare: the test passes if the late answer arrives within the 300 ms
    // above without touching the deleted dialog.
    SUCCEED();
}

// A category whose templates fail to load shows the failure in place of
// the cards, not the cards of the category chosen before; 重新加载 reads the
// same category again.
TEST_F(ShowcaseScreens, ATemplateCategoryThatFailsShowsTheFailureNotTheCardsBefore)
{
    auto *templates = show(new TempSelectorView);
    ASSERT_TRUE(waitFor([&] { return templates->home().has_value() && !templates->templates().isEmpty(); }));
    // Searches by visibility, since a failure view may exist hidden before it is needed. Null
    // means that no failure is shown at the moment.
    const auto shownFailure = [templates]() -> ReadFailedView * {
        for (ReadFailedView *view : templates->findChildren<ReadFailedView *>())
            if (view->isVisible())
                return view;
        return nullptr;
    };
    EXPECT_EQ(shownFailure(), nullptr);
    faults().add(QStringLiteral("/home/temp/list"), Fault::httpStatus(503));
    templates->changeCat(3);
    ASSERT_TRUE(waitFor([&] { return shownFailure() != nullptr; }));
    EXPECT_EQ(shownFailure()->reason(), "系统繁忙");
    EXPECT_TRUE(templates->grid()->cards().isEmpty());
    EXPECT_EQ(templates->categoryId(), 3);

    shownFailure()->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
    ASSERT_TRUE(waitFor([&] { return templates->templates().size() == 3 && !shownFailure(); }));
    // The retry asked for category 3 again, and its three templates now stand as cards where the
    // failure was.
    EXPECT_EQ(body("/home/temp/list").queryItemValue("cid"), "3");
    EXPECT_EQ(templates->grid()->cards().size(), 3);
}

TEST_F(ShowcaseScreens, Screenshots)
{
    // Holds the controller for the whole test, including the part after the pane has been replaced
    // by the menu editor.
    auto lease = Registry::shared().leaseNew<PhotogHomeController>();
    auto *pane = show(new PhotogPane);
    // One name for each tab in the order of the tab numbers. A tab added to the pane needs a name
    // here as well, or the loop reads past the end.
    const char *names[] = {"templates", "profile", "content", "menus", "layouts"};
    for (int tab = 0; tab < PhotogPane::kTabCount; ++tab) {
        pane->selectTab(tab);
        settleRequests(150);
        shoot(QStringLiteral("tab-%1").arg(QString::fromLatin1(names[tab])));
    }
    // The menu preview with 0 to 4 menus, one with a long name.
    auto *menus = show(new TabsEditorView);
    ASSERT_TRUE(waitFor([&] { return menus->home().has_value(); }));
    // Starts from an empty list, so that the number of menus in each picture is the number in its
    // file name. The long title is set once after the second add, while the later rounds just add
    // to the list.
    menus->model()->load({});
    shoot(QStringLiteral("menus-0"), false);
    for (int n = 1; n <= 4; ++n) {
        menus->model()->add();
        if (n == 2)
            menus->model()->setTitle(QStringLiteral("很长很长的菜单名字"));
        shoot(QStringLiteral("menus-%1").arg(n), false);
    }
    // Replaces the editor with a plain widget, so the dialogs are photographed over an empty page.
    show(new QWidget);
    UserFootprintDialog::open(page);
    settleRequests(150);
    shoot(QStringLiteral("footprints"), false);
    if (OverlayHost *host = OverlayHost::of(page))
        host->closeDialog(topDialog());
    SelectComboDialog::open(page, {});
    settleRequests(150);
    // One item is picked, if there is one, so that the picture shows the chosen state as well.
    if (auto *picker = page->findChild<FeaturedPickerDialog *>(); picker && !picker->items().isEmpty())
        picker->add(picker->items().first());
    shoot(QStringLiteral("picker"), false);
    if (OverlayHost *host = OverlayHost::of(page))
        host->closeDialog(topDialog());
    PhotogInfoCardDialog::open(page);
    settleRequests(150);
    shoot(QStringLiteral("card"), false);
    if (auto *card = page->findChild<PhotogInfoCardDialog *>()) {
        const QImage image = card->capture();
        EXPECT_EQ(image.size(), QSize(1065, 1620));
        // The corner pixel must be fully transparent, so the saved picture shows the card's shape
        // and not a filled rectangle behind it.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        image.save(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/showcase/card-capture.png"));
    }
}

// In the smallest window the edit-profile dialog and the business card
// stand whole in the window: the form scrolls under "取消" and "保存", and
// the card's close button keeps its corner while the card scrolls.
TEST_F(ShowcaseScreens, ProfileAndCardDialogsKeepTheirButtonsInTheWindow)
{
    QWidget *window = page->window();
    // The checks below hold for this size alone, so the test stops at once if the window starts
    // out with another.
    ASSERT_EQ(window->size(), QSize(1318, 720));
    InfoEditorView::openDialog(page);
    settleRequests(150);
    // Positions mean something only after the overlay has placed the dialog; before that a button
    // could be found outside the window merely because layout is not done.
    const auto placed = [this] {
        auto *frame = qobject_cast<MyFloatingDialog *>(topDialog());
        return frame && frame->isPlaced() && frame->isVisible();
    };
    ASSERT_TRUE(waitFor(placed));
    QWidget *editor = topDialog();
    // The buttons come with the first edit.
    auto *name = editor->findChild<QLineEdit *>(QStringLiteral("infoName"));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, QStringLiteral("a"));
    test::handlePosted();
    // The form stands whole in the dialog's panel, which the window holds
    // with its shadow: nothing of it is cut at the window's edge.
    auto *frame = qobject_cast<CommonDialog *>(editor);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(test::outside(editor->findChild<InfoEditorView *>(), frame->panel()), "");
    EXPECT_TRUE(page->rect().contains(test::rectIn(frame->panel(), page)));
    // The buttons are found by their text because that is what a person sees. test::outside()
    // describes what sticks out, so an empty text means the button is whole.
    for (const char *label : {"取消", "保存"}) {
        QPushButton *button = nullptr;
        for (QPushButton *b : editor->findChildren<QPushButton *>())
            if (b->text() == QString::fromUtf8(label))
                button = b;
        ASSERT_NE(button, nullptr) << label;
        EXPECT_EQ(test::outside(button, page), "") << label;
    }
    if (OverlayHost *host = OverlayHost::of(page))
        host->closeDialog(topDialog());

    PhotogInfoCardDialog::open(page);
    settleRequests(150);
    ASSERT_TRUE(waitFor(placed));
    auto *card = page->findChild<PhotogInfoCardDialog *>();
    ASSERT_NE(card, nullptr);
    QPushButton *close = card->closeButton();
    ASSERT_NE(close, nullptr);
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("photogCardScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(page->rect().contains(test::rectIn(scroll, page))) << "the card dialog within the window";
    // The dialog gives up its room around the card: the card and its two
    // buttons stand whole without a scroll, and so does the settings panel.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the card dialog needs a scroll at 1318x720";
    // Checked against the viewport and against the page, because a button can be whole within the
    // scroll area while the area itself reaches past the window.
    for (const char *name : {"cardCopy", "cardDownload"}) {
        auto *button = card->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(test::outside(button, scroll->viewport()), "") << name;
        EXPECT_EQ(test::outside(button, page), "") << name;
    }
    EXPECT_EQ(test::outside(card->card(), scroll->viewport()), "");
    EXPECT_EQ(test::outside(close, page), "");
    close->click();
    EXPECT_TRUE(waitFor([&] { return page->findChild<PhotogInfoCardDialog *>() == nullptr; })) << "it closes the card";
}

// The card's place and phone signs are the icon set's "location" and
// "dianhua" pictures, on the card and in the saved picture: no missing-glyph
// box where a sign should be.
TEST_F(ShowcaseScreens, TheCardsSignsAreTheIconSetsPictures)
{
    ASSERT_TRUE(home->photog());
    // The fields are set on the record in memory, with no save. Place and phone both need a value,
    // and the phone its switch, so that the card has a reason to draw each sign.
    home->photog()->province = QStringLiteral("广东省");
    home->photog()->cityNew = QStringLiteral("广州市");
    home->photog()->contactNum = QStringLiteral("13800000000");
    home->photog()->showContactNum = 1;
    PhotogInfoCardDialog::open(page);
    settleRequests(150);
    auto *dialog = page->findChild<PhotogInfoCardDialog *>();
    ASSERT_NE(dialog, nullptr);
    PhotogCard *card = dialog->card();
    card->reload();
    const PhotogCard::SignRow signs = card->signRow();
    ASSERT_FALSE(signs.placeIcon.isEmpty());
    ASSERT_FALSE(signs.phoneIcon.isEmpty());
    const QImage captured = dialog->capture().convertToFormat(QImage::Format_ARGB32);
    // The capture has more pixels than the card has units, so boxes measured on the card must be
    // scaled. For a capture 1065 wide and a card 355 wide the ratio would be 3, and a box at x =
    // 20 would begin at pixel 60.
    const qreal ratio = captured.width() / qreal(card->width());
    const struct
    {
        const char *what;
        QRect box;
        IconNames icon;
    } signsDrawn[] = {{"location", signs.placeIcon, IconNames::location}, {"dianhua", signs.phoneIcon, IconNames::dianhua}};
    for (const auto &sign : signsDrawn) {
        SCOPED_TRACE(sign.what);
        // The position is rounded and the size rounded up, so a fractional ratio does not cut off
        // the last row or column of the sign.
        const QRect pixels(QPoint(int(std::round(sign.box.x() * ratio)), int(std::round(sign.box.y() * ratio))),
                           QSize(int(std::ceil(sign.box.width() * ratio)), int(std::ceil(sign.box.height() * ratio))));
        // What the sign should look like: the card's ground beside it with
        // the icon drawn over it.
        const QColor ground = captured.pixelColor(pixels.left() - 2, pixels.center().y());
        QImage expected(pixels.size(), QImage::Format_ARGB32);
        expected.fill(ground);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            // Drawn at the capture's ratio and copied with explicit source and target rectangles,
            // so one icon pixel lands on one pixel of the expected picture and no second scaling
            // blurs the comparison.
            const QPixmap icon = IconFont::pixmap(sign.icon, sign.box.width(), QStringLiteral("#FFFFFF"), ratio);
            p.drawPixmap(QRectF(0, 0, icon.width(), icon.height()), icon, QRectF(icon.rect()));
        }
        const QImage shown = captured.copy(pixels);
        int bright = 0;
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor a = shown.pixelColor(x, y);
                const QColor b = expected.pixelColor(x, y);
                // Counts the light pixels of the white sign. Without this count an empty box could
                // pass, since a thin icon differs from plain ground in few pixels.
                if (a.lightness() > 160)
                    ++bright;
                // A difference of up to 48 in lightness is put down to smoothed edges. Pixels
                // beyond that may make up a twentieth of the box: 180 of the 3600 in a box of 60
                // by 60.
                if (std::abs(a.lightness() - b.lightness()) > 48)
                    ++differ;
            }
        EXPECT_GT(bright, pixels.width()) << "a sign is drawn";
        EXPECT_LE(differ, shown.width() * shown.height() / 20) << "and it is the icon";
    }
    QDir().mkpath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/showcase"));
    captured.save(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/showcase/card-signs.png"));
}

TEST_F(ShowcaseScreens, HomeContentTellsAFailedBannerReadAndShowsTheStoredSwitchAfterALostAnswer)
{
    // The banners' read fails: the section says so, never "尚未设置轮播图".
    faults().add(QStringLiteral("/home/swiper/list"), Fault::httpStatus(503), 5);
    auto *content = show(new HomePageContentView);
    ASSERT_TRUE(waitFor([&] { return content->home().has_value(); }));
    auto *failed = content->findChild<ReadFailedView *>(QStringLiteral("contentSwipersFailed"));
    ASSERT_TRUE(failed);
    ASSERT_TRUE(waitFor([&] { return failed->isVisible(); }));
    // A hidden label counts as empty text, because the "no banners" label may exist as long as it
    // is not visible.
    for (const QLabel *label : content->findChildren<QLabel *>())
        EXPECT_NE(label->isVisible() ? label->text() : QString(), QStringLiteral("尚未设置轮播图"));
    faults().clear();

    // 快捷预约 turned off, carried out, its answer lost: the switch shows what
    // the record read again holds, and the warning says the read found it.
    auto *toggle = content->findChild<ToggleSwitch *>(QStringLiteral("contentReservable"));
    ASSERT_TRUE(toggle);
    // The switch must start on; otherwise finding it off at the end would prove nothing.
    ASSERT_TRUE(toggle->isOn());
    faults().add(QStringLiteral("/photog/home/save"), Fault::afterApplying(Fault::closeConnection()));
    bool done = false;
    content->saveReservable(false, [&](bool) { done = true; });
    // Checked right after the call, before events run: the switch is locked while the outcome is
    // open, so a second press cannot start another save.
    EXPECT_FALSE(toggle->isEnabled());
    ASSERT_TRUE(waitFor([&] { return done && toggle->isEnabled(); }));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage())) << warnings.join(" / ").toStdString();
    bool shown = false;
    for (const QLabel *label : content->findChildren<QLabel *>())
        shown = shown || (label->isVisible() && label->text() == QStringLiteral("已关闭，主页将隐藏“在线预约”按钮"));
    EXPECT_TRUE(shown);

    // 查看案例 whose list cannot be read: the failure, not an empty dialog.
    faults().add(QStringLiteral("/home/case/list"), Fault::notJson(), 5);
    // show() deletes the content view here, so content, failed and toggle must not be used after
    // this line.
    auto *cases = show(new CaseDialog);
    ASSERT_TRUE(waitFor([&] { return !cases->isLoading(); }));
    auto *caseFailed = cases->findChild<ReadFailedView *>(QStringLiteral("caseReadFailed"));
    ASSERT_TRUE(caseFailed);
    EXPECT_TRUE(caseFailed->isVisible());
    EXPECT_EQ(caseFailed->reason(), CallStatus::malformedMessage());
    // The remaining faults have to go before the retry is pressed, or the second read would fail
    // in the same way.
    faults().clear();
    caseFailed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
    ASSERT_TRUE(waitFor([&] { return !cases->isLoading() && !cases->cases().isEmpty(); }));
    EXPECT_FALSE(caseFailed->isVisible());
}

} // namespace
} // namespace vantrel::standin
