/*
 * Checks how a project is sent to its customer, from the send button in the title bar to the
 * dialog with the code. Most tests take one path: pageFor opens a page on a chosen record and
 * empties the request log, the click may bring up the prompt for unsaved settings or the question
 * for a free count, and settle() lets the answers in. The request log, the bars and the topmost
 * dialog then tell the outcome. During a test the shared platform services are the fixture's own,
 * so saving asks a fake file dialog. The reading of a code answer and the PNG encoder are tested
 * without a page.
 */
#include "project_page_fixture.h"

#include "controller/setting/project_setting_controller.h"
#include "page/project/project_title_bar.h"
#include "page/project/qr_dialog.h"
#include "model/photog.h"
#include "page/project/set_basic_num_dialog.h"
#include "platform/platform_services.h"
#include "platform/qt_clipboard.h"
#include "service/api_session.h"
#include "service/write_runner.h"
#include "support/fake_file_dialogs.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QColorSpace>
#include <QFile>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// The sending sequence on an open page: file dialogs that answer as told and
// the real clipboard.
class SendTest : public ProjectPageFixture
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the shared services are swapped only
        // while it stands.
        ProjectPageFixture::SetUp();
        auto dialogs = std::make_unique<FakeFileDialogs>();
        // Taken before the move, which leaves `dialogs` empty; `services` owns the object from
        // then on.
        files = dialogs.get();
        services.registerFileDialogs(std::move(dialogs));
        services.registerClipboard(std::make_unique<QtClipboard>());
        // Kept for TearDown: `services` is a member and dies with the test, so leaving it shared
        // would leave a dangling pointer behind.
        previous = PlatformServices::shared();
        PlatformServices::setShared(&services);
    }
    void TearDown() override
    {
        PlatformServices::setShared(previous);
        ProjectPageFixture::TearDown();
    }

    // The page of a project whose record says what the case needs.
    ProjectPage *pageFor(std::optional<qint64> free, qint64 drafts, std::optional<qint64> addOn,
                         const QString &title = QStringLiteral("婚纱照"))
    {
        // The three fields are set on the controller's record once the page is open; the backend's
        // project is not changed by it.
        Project project = makeProject(Kind::standard, title);
        ProjectPage *page = openPage(project);
        // Read back from the controller, so that the other fields stay what the page holds and not
        // what makeProject returned.
        project = page->controller()->project();
        project.basicServiceNum = free;
        project.draftPhotoCount = drafts;
        project.addServiceType = addOn;
        page->controller()->setProject(project);
        // Emptied last: requests logged while the page opened must not count in a test's checks.
        requestLog().clear();
        return page;
    }

    // Looks at the topmost dialog only. One of this name that lies under another counts as absent,
    // so a result also tells that no other dialog covers it.
    static QWidget *dialogNamed(QWidget *page, const QString &name)
    {
        QWidget *top = topDialog(page);
        return top && top->objectName() == name ? top : nullptr;
    }
    // The top widget carries QrDialog's name but is a frame around it, so the dialog itself is
    // searched for among its descendants.
    static QrDialog *qrOf(QWidget *page)
    {
        QWidget *dialog = dialogNamed(page, QrDialog::objectName());
        return dialog ? dialog->findChild<QrDialog *>() : nullptr;
    }
    // The whole body of a code request, compared byte for byte, so the order of the keys counts
    // too. Project 7 with a count of 5 gives "id=7&width=720&basicServiceNum=5".
    QByteArray codeBody(const Project &project, qint64 count)
    {
        return "id=" + QByteArray::number(project.id) + "&width=720&basicServiceNum=" + QByteArray::number(count);
    }

    // Owns the fake file dialogs and the clipboard, and is what PlatformServices::shared() gives
    // while a test runs.
    PlatformServices services;
    // What was shared before SetUp; TearDown puts it back.
    PlatformServices *previous = nullptr;
    // Not owned, it points into `services`. Tests queue answers on it and read the calls it got.
    FakeFileDialogs *files = nullptr;
};

// What the user does in the dialogs a send may open.
enum class SendAnswer { none, cancel, type12, type0, goOn, saveFails, saveWorks };

// Goes through the prompts in the order a send raises them: unsaved settings first, then the free
// count, then the request. Stopping at either prompt must leave the request log without a code
// request.
TEST_F(SendTest, FreeCountDraftsAndUnsavedSettingsDecideWhatIsSent)
{
    struct Case
    {
        const char *name;
        // No count and a count of 0 are treated alike: with drafts and no add-on type, both make
        // the send ask.
        std::optional<qint64> free;
        qint64 drafts;
        // When set, a free count of 0 goes out without a question, drafts or not.
        std::optional<qint64> addOn;
        bool unsaved;
        SendAnswer answer;
        // Whether the count dialog is on top once the unsaved prompt, if there was one, has been
        // answered.
        bool asksCount;
        std::optional<qint64> sent; // none: nothing is sent
    };
    // The rows pin down one rule: a free count above 0 goes as it is; otherwise 0 goes unasked if
    // there are no drafts or an add-on type is set, and the user is asked in the remaining case. A
    // count of 0 with 12 drafts and type 3 sends 0; the same record without the type asks.
    const Case cases[] = {
        {"a free count of 5 goes as it is", 5, 12, std::nullopt, false, SendAnswer::none, false, 5},
        {"no drafts: 0 without asking", std::nullopt, 0, std::nullopt, false, SendAnswer::none, false, 0},
        {"an add-on type: 0 without asking", 0, 12, 3, false, SendAnswer::none, false, 0},
        {"no count with drafts asks; 12 is sent", std::nullopt, 12, std::nullopt, false, SendAnswer::type12, true, 12},
        {"0 typed is sent as 0", 0, 12, std::nullopt, false, SendAnswer::type0, true, 0},
        {"cancelling the count sends nothing", std::nullopt, 12, std::nullopt, false, SendAnswer::cancel, true, std::nullopt},
        {"unsaved, cancelled", 5, 12, std::nullopt, true, SendAnswer::cancel, false, std::nullopt},
        {"unsaved, 继续", 5, 12, std::nullopt, true, SendAnswer::goOn, false, 5},
        {"unsaved, a failing save", 5, 12, std::nullopt, true, SendAnswer::saveFails, false, std::nullopt},
        {"unsaved, a save that works", 5, 12, std::nullopt, true, SendAnswer::saveWorks, false, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectPage *page = pageFor(c.free, c.drafts, c.addOn);
        ProjectDetailController *controller = page->controller();
        int saves = 0;
        controller->setSettingChanged(c.unsaved);
        // Answers within the call, with success for saveWorks alone, so the send has gone past the
        // save by the time the button's click() returns. That is why the checks below need no
        // wait.
        controller->setSettingsSaver([&saves, &c](ProjectDetailController::Answer done) {
            ++saves;
            done(c.answer == SendAnswer::saveWorks);
        });
        page->titleBar()->sendButton()->click();

        if (c.unsaved) {
            QWidget *tips = dialogNamed(page, UnSavedTipsDialog::objectName());
            ASSERT_TRUE(tips);
            if (c.answer == SendAnswer::saveWorks)
                savePng(window.get(), QStringLiteral("send_unsaved_tips"));
            // Closed through the overlay host, without pressing one of the prompt's own buttons.
            if (c.answer == SendAnswer::cancel)
                OverlayHost::of(page)->close(OverlayHost::of(page)->topmost());
            else if (c.answer == SendAnswer::goOn)
                tips->findChild<QPushButton *>(QStringLiteral("unSavedContinue"))->click();
            else
                tips->findChild<QPushButton *>(QStringLiteral("unSavedSave"))->click();
            // The save ran once and said no. The prompt must stay so that the user can choose
            // again, and the checks further down find that nothing was sent.
            if (c.answer == SendAnswer::saveFails) {
                EXPECT_EQ(saves, 1);
                EXPECT_TRUE(dialogNamed(page, UnSavedTipsDialog::objectName())) << "a failed save keeps the prompt";
            }
        }
        // Runs for each row. After a failed save the unsaved prompt is still on top, so this gives
        // null, which is what the row expects.
        QWidget *ask = dialogNamed(page, SetBasicNumDialog::objectName());
        EXPECT_EQ(bool(ask), c.asksCount);
        if (ask) {
            auto *box = ask->findChild<QLineEdit *>(QStringLiteral("basicNumBox"));
            if (c.answer == SendAnswer::cancel)
                OverlayHost::of(page)->close(OverlayHost::of(page)->topmost());
            else {
                // Typed as key events and not set as text, so the box's own input rules apply.
                QTest::keyClicks(box, c.answer == SendAnswer::type12 ? QStringLiteral("12") : QStringLiteral("0"));
                ask->findChild<QPushButton *>(QStringLiteral("basicNumConfirm"))->click();
            }
        }
        settle();
        if (c.sent) {
            // The id comes from the controller's project and the count from the row, so a wrong
            // count fails here even if the dialog opens.
            EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/qr/code/v2"))), codeBody(controller->project(), *c.sent));
            QrDialog *qr = qrOf(page);
            ASSERT_TRUE(qr) << "the code dialog opens";
            EXPECT_FALSE(qr->content().code.isNull());
        } else {
            // Looked at after settle(), so that a request sent late would be caught as well.
            EXPECT_EQ(requestsTo(QStringLiteral("/project/qr/code/v2")), 0);
            EXPECT_FALSE(qrOf(page));
        }
        closePage();
    }
}

TEST_F(SendTest, FreeCountDialogKeepsToDigitsAndRefusesAnEmptyBox)
{
    // No count, 12 drafts and no add-on type is the record that makes the send ask.
    ProjectPage *page = pageFor(std::nullopt, 12, std::nullopt);
    page->titleBar()->sendButton()->click();
    QWidget *ask = dialogNamed(page, SetBasicNumDialog::objectName());
    ASSERT_TRUE(ask);
    // Pending events are handled first, so that the picture shows the dialog laid out.
    QCoreApplication::processEvents();
    savePng(window.get(), QStringLiteral("send_set_basic_num"));
    auto *box = ask->findChild<QLineEdit *>(QStringLiteral("basicNumBox"));
    EXPECT_EQ(box->placeholderText(), QStringLiteral("输入免费可选的张数"));
    // Letters are refused key by key and the digits around them kept: a, 1, b, 2 leaves 12.
    QTest::keyClicks(box, QStringLiteral("a1b2"));
    EXPECT_EQ(box->text(), QStringLiteral("12"));
    box->clear();
    QTest::keyClicks(box, QStringLiteral("123456789"));
    EXPECT_EQ(box->text(), QStringLiteral("12345678")) << "a ninth digit is refused";
    box->clear();
    // An empty box is not read as 0, which has to be typed to be sent. The dialog stays open for
    // another try and no request goes out.
    ask->findChild<QPushButton *>(QStringLiteral("basicNumConfirm"))->click();
    EXPECT_EQ(awaitInfoBars(), QStringList{"请输入可选照片张数|"});
    EXPECT_TRUE(dialogNamed(page, SetBasicNumDialog::objectName()));
    EXPECT_EQ(requestsTo(QStringLiteral("/project/qr/code/v2")), 0);
}

// Following the link gives up the send: the question closes, the page turns to its settings and no
// code is asked for.
TEST_F(SendTest, FreeCountLinkOpensTheFirstSettingsEntryOfEachKind)
{
    for (Kind kind : {Kind::standard, Kind::trailer, Kind::fast}) {
        Project project = makeProject(kind);
        ProjectPage *page = openPage(project);
        project = page->controller()->project();
        // Cleared together with a draft count of 3, so that the send asks whatever count the
        // opened project came with.
        project.basicServiceNum.reset();
        project.draftPhotoCount = 3;
        page->controller()->setProject(project);
        page->titleBar()->sendButton()->click();
        QWidget *ask = dialogNamed(page, SetBasicNumDialog::objectName());
        ASSERT_TRUE(ask);
        ask->findChild<QPushButton *>(QStringLiteral("basicNumLink"))->click();
        EXPECT_FALSE(topDialog(page));
        // The kinds place their settings at different positions, so the number depends on the
        // kind. The title check below ties it to the entry itself: a changed order of entries
        // fails there or at the index.
        const int expected = kind == Kind::fast ? 2 : kind == Kind::trailer ? 4 : 3;
        EXPECT_EQ(page->controller()->index(), expected);
        EXPECT_EQ(ProjectPage::entriesOf(page->controller()->project())[expected].title, QStringLiteral("选片设置"));
        settle();
        EXPECT_EQ(requestsTo(QStringLiteral("/project/qr/code/v2")), 0);
        closePage();
    }
}

// A count confirmed in the question must also show in the settings when these are open, or the box
// would go on showing the old one.
TEST_F(SendTest, ChosenCountReachesTheOpenSettingsBox)
{
    ProjectPage *page = pageFor(std::nullopt, 12, std::nullopt);
    // The settings are opened before the send, so that their controller exists and can be found by
    // the project's id.
    page->controller()->changeIndex(page->controller()->firstSettingsPosition());
    settle();
    ProjectSettingController *settings = ProjectSettingController::find(page->project().id);
    ASSERT_TRUE(settings);
    // Put back to the record that asks, since opening the settings may have changed what pageFor
    // set.
    Project project = page->controller()->project();
    project.basicServiceNum.reset();
    project.draftPhotoCount = 12;
    page->controller()->setProject(project);
    page->titleBar()->sendButton()->click();
    QWidget *ask = dialogNamed(page, SetBasicNumDialog::objectName());
    ASSERT_TRUE(ask);
    QTest::keyClicks(ask->findChild<QLineEdit *>(QStringLiteral("basicNumBox")), QStringLiteral("8"));
    ask->findChild<QPushButton *>(QStringLiteral("basicNumConfirm"))->click();
    // Checked before settle(): the box takes the count on confirming, without waiting for the
    // backend's answer.
    EXPECT_EQ(settings->state().basicServiceNum, QStringLiteral("8"));
    settle();
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/qr/code/v2"))), codeBody(project, 8));
}

TEST(SendMiniCode, ReadsOnlyAnswersWithAPngAndALink)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Compared byte for byte with what the reader returns, so the reader has to pass on the
    // decoded bytes and not encode the image again.
    const QByteArray png = QrCard::encodePng(image);
    const std::string url = "data:image/png;base64," + png.toBase64().toStdString();
    // Valid Base64 around bytes that are no PNG, so the refusal has to come from a look at the
    // content and not from the decoding.
    const std::string notPng = "data:image/png;base64," + QByteArray("GIF89a not a png").toBase64().toStdString();
    struct Case
    {
        const char *name;
        Json answer;
        bool read;
    };
    // Each row after the first breaks one thing and leaves the other key usable, so a refusal
    // points to that one check. An mp of a single space counts as empty.
    const Case cases[] = {
        {"both keys", Json{{"mini", url}, {"mp", "http://mp.example/p/1"}}, true},
        {"no mp", Json{{"mini", url}}, false},
        {"an empty mp", Json{{"mini", url}, {"mp", " "}}, false},
        {"no mini", Json{{"mp", "http://mp.example/p/1"}}, false},
        {"mini without a comma", Json{{"mini", png.toBase64().toStdString()}, {"mp", "http://x"}}, false},
        {"mini not Base64", Json{{"mini", "data:image/png;base64,***"}, {"mp", "http://x"}}, false},
        {"mini not a PNG", Json{{"mini", notPng}, {"mp", "http://x"}}, false},
        {"mini a number", Json{{"mini", 1}, {"mp", "http://x"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto code = ProjectDetailController::readMiniCode(c.answer);
        EXPECT_EQ(code.has_value(), c.read);
        // Only the first row is expected to get here, which is why the link can be a fixed text.
        if (code) {
            EXPECT_EQ(code->png, png);
            EXPECT_EQ(code->mp, QStringLiteral("http://mp.example/p/1"));
        }
    }
}

// The card's PNG holds exactly the pixels pressed: its see-through corners
// and shade as well as its opaque parts, over rows that are no whole number
// of words long.
TEST(CodeCardPng, DecodesToThePixelsItWasMadeOf)
{
    QImage card(37, 23, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; the fill makes the corners outside the rounded
    // shape truly transparent.
    card.fill(Qt::transparent);
    {
        // Lives in its own block, so that painting has ended before the image is read.
        QPainter painter(&card);
        painter.setRenderHint(QPainter::Antialiasing);
        // Alpha runs from 30 to 230 across the card, so the encoder has to undo the
        // premultiplication at many strengths and not just for opaque pixels.
        QLinearGradient shade(0, 0, 37, 23);
        shade.setColorAt(0, QColor(255, 40, 0, 30));
        shade.setColorAt(1, QColor(0, 90, 255, 230));
        painter.setBrush(shade);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, 37, 23), 6, 6);
    }
    QImage opaque(19, 11, QImage::Format_RGB32);
    // No channel wraps: at the last pixel, x = 18 and y = 10, red is 234, green 230 and blue 180.
    // Since red follows the column and green the row, swapped channels or shifted rows would show.
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, qRgb(x * 13, y * 23, (x * y) % 256));
    // Setting a colour space tags the image without changing its pixels, and the encoder must not
    // convert them on account of the tag.
    QImage withColourSpace = opaque;
    withColourSpace.setColorSpace(QColorSpace::SRgb);

    for (const QImage &image : {card, opaque, withColourSpace}) {
        SCOPED_TRACE(image.format());
        const QByteArray png = QrCard::encodePng(image);
        // The PNG signature; the image is then decoded by Qt's own reader, so the encoder is not
        // checked against itself.
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage read = QImage::fromData(png, "PNG");
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.size(), image.size());
        EXPECT_EQ(read.hasAlphaChannel(), image.hasAlphaChannel());
        // Both sides are brought to one format, because the decoder chooses its own. This compares
        // unpremultiplied values, so the encoder must round them as Qt's conversion does.
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }
    // A null image gives no bytes at all, not a PNG of size zero.
    EXPECT_TRUE(QrCard::encodePng(QImage()).isEmpty());
}

TEST_F(SendTest, CodeAnswersDecideBarsEventsAndTheDialog)
{
    struct Case
    {
        const char *name;
        std::optional<Fault> fault;
        bool dialog;
        // Whether projectUpdated is published, which has to happen exactly once when it is.
        bool event;
        // The info bars shown on the page; the fixture's own `bars` and `warnings` are separate
        // lists, checked by name further down.
        QStringList bars;
    };
    const Case cases[] = {
        {"a full answer", std::nullopt, true, true, {}},
        {"0000 without the codes", Fault::bodyCode(QStringLiteral("0000"), QStringLiteral("ok")), false, true,
         {"选片码获取失败|"}},
        // A refusal reached the backend all the same: the project reads again.
        {"another code", Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("项目不存在")), false, true, {}},
        // The code was made (and the project sent to the customer), its
        // answer lost: the unknown outcome is told, and the project is read
        // again.
        {"close applied", Fault::afterApplying(Fault::closeConnection()), false, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectPage *page = pageFor(5, 12, std::nullopt);
        QVariantList updates;
        // Writes into a local list, so it has to be taken off the bus before this turn of the loop
        // ends.
        const auto listener = bus().on(Events::projectUpdated, [&updates](const QVariant &v) { updates << v; });
        if (c.fault)
            faults().add(QStringLiteral("/project/qr/code/v2"), *c.fault);
        // All three are emptied after the page has opened, so that what is found later comes from
        // this send.
        bars.clear();
        warnings.clear();
        takeInfoBars();
        page->titleBar()->sendButton()->click();
        settle();
        bus().off(listener);
        EXPECT_EQ(bool(qrOf(page)), c.dialog);
        EXPECT_EQ(takeInfoBars(), c.bars);
        EXPECT_EQ(updates.size(), c.event ? 1 : 0);
        if (c.event) {
            EXPECT_EQ(updates.value(0).toMap().value(QStringLiteral("value")).toLongLong(), page->project().id);
        }
        // The refusal's text arrives in the fixture's `bars`, while the row expects no info bar on
        // the page.
        if (std::string(c.name) == "another code") {
            ASSERT_EQ(bars.size(), 1);
            EXPECT_EQ(bars[0].content, QStringLiteral("项目不存在"));
        }
        if (std::string(c.name) == "close applied") {
            EXPECT_TRUE(bars.isEmpty()) << "never told as failed: the code may have been made";
            EXPECT_EQ(warnings, QStringList{WriteRunner::unknownRereadMessage()});
            // The request took effect before the connection closed, so the project read again has
            // moved on to status 2 although its answer never arrived.
            EXPECT_EQ(page->controller()->project().status, 2) << "the project shown is the one the backend sent";
        }
        closePage();
    }
}

TEST_F(SendTest, CodeAnsweredAfterThePageClosedOpensNothing)
{
    ProjectPage *page = pageFor(5, 12, std::nullopt);
    // Holds the answer back for 400 ms, which leaves time to close the page between request and
    // answer.
    faults().add(QStringLiteral("/project/qr/code/v2"), Fault::delay(400));
    page->titleBar()->sendButton()->click();
    // The page may close only once the request has been logged; otherwise there might be no late
    // answer to test.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/qr/code/v2")) == 1; }, 3000));
    closePage();
    // Without this wait the check below would pass simply because nothing had arrived yet.
    ASSERT_TRUE(settleHeldAnswers()) << "the late answer never came";
    // The page that sent is closed, so the one now current is searched for a stray dialog.
    EXPECT_FALSE(topDialog(router->currentPage()));
}

TEST_F(SendTest, StandInSendsAWaitingProjectAndStoresTheCount)
{
    ProjectPage *page = pageFor(std::nullopt, 12, std::nullopt);
    // Without a start at 1, the 2 found after the send would prove nothing.
    ASSERT_EQ(page->controller()->project().status, 1);
    const qint64 id = page->project().id;
    // Asks the backend directly and not through the page. The list is cut at 50 entries, so
    // comparing counts works only while the project has fewer than that.
    const auto logCount = [&] {
        return get(QStringLiteral("/project/logs?id=%1&offset=0&limit=50").arg(id), &mainSession()).json()["data"].size();
    };
    const size_t before = logCount();
    // Calls the controller without the button, so no prompt comes in between; the empty callback
    // is enough because the result is read from the project.
    page->controller()->getMiniCode(7, {});
    settle();
    const Project &after = page->controller()->project();
    EXPECT_EQ(after.status, 2) << "the reload after the event shows it sent";
    EXPECT_EQ(after.basicServiceNum.value_or(-1), 7);
    EXPECT_EQ(logCount(), before + 1);
    // A second send keeps the status and adds no entry.
    page->controller()->getMiniCode(7, {});
    // The first send left the project at status 2, so this one must change neither the status nor
    // the log.
    settle();
    EXPECT_EQ(page->controller()->project().status, 2);
    EXPECT_EQ(logCount(), before + 1);
}

TEST_F(SendTest, CodeDialogSavesCopiesAndOffersTheLink)
{
    // The title holds a slash and a colon, to show where they are dropped and where they are kept.
    ProjectPage *page = pageFor(5, 12, std::nullopt, QStringLiteral("春日/写真:A"));
    page->titleBar()->sendButton()->click();
    settle();
    QrDialog *qr = qrOf(page);
    ASSERT_TRUE(qr);
    savePng(topDialog(page), QStringLiteral("send_qr_plain"));
    EXPECT_EQ(qr->exportRatio(), 3.0);
    QImage card = qr->cardImage();
    // 804 pixels at an export ratio of 3 is a card 268 wide; the cover's height of 1170 is 390 at
    // the same ratio.
    EXPECT_EQ(card.width(), 804);
    qr->toggleStyle();
    savePng(topDialog(page), QStringLiteral("send_qr_cover"));
    // Taken again, since the image from before the toggle is still the plain card.
    card = qr->cardImage();
    EXPECT_EQ(card.size(), QSize(804, 1170)) << "the card as shown is the one exported";
    qr->toggleStyle();
    EXPECT_EQ(qr->cardStyle(), QrCard::plain);

    // Saving: the file name rule, then the bytes written whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.png"));
    // One answer serves one save. The third save below queues none, and the fake then acts as a
    // dialog that was cancelled.
    files->addSaveAnswer(path);
    qr->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path); }, 5000));
    ASSERT_EQ(files->saveLocationCalls().size(), 1);
    // The slash and the colon are removed, not replaced: 春日/写真:A becomes 春日写真A.
    EXPECT_EQ(files->saveLocationCalls()[0].suggestedName, QStringLiteral("选片小程序码-春日写真A.png"));
    QImage saved(path);
    EXPECT_EQ(saved.width(), 804);
    EXPECT_EQ(awaitInfoBars(), QStringList{"已保存|"});

    // A folder that cannot be written: "保存失败" and no file at all.
    files->addSaveAnswer(dir.filePath(QStringLiteral("missing/card.png")));
    qr->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return files->saveLocationCalls().size() == 2; }));
    EXPECT_EQ(awaitInfoBars(), QStringList{"保存失败|"});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/card.png"))));
    // Listing the folder also catches a partial or temporary file left next to the good one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("card.png")});

    // Cancelled: nothing written, nothing said.
    qr->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return files->saveLocationCalls().size() == 3; }, 5000));
    // Gives a bar that comes late the time to appear before none is expected.
    test::letTimersPass(100);
    EXPECT_EQ(takeInfoBars(), QStringList{});

    qr->copyButton()->click();
    // Taking the bars empties them, so this wait uses up the copy's bar and the link's bar below
    // is found alone.
    ASSERT_TRUE(waitFor([&] { return !takeInfoBars().isEmpty(); }, 5000));
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    // The width shows that the clipboard got the card at export size and not as drawn on the
    // screen.
    EXPECT_EQ(QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG").width(), 804);

    // The web tab, without a password: two lines.
    qr->setTab(1);
    savePng(topDialog(page), QStringLiteral("send_qr_web"));
    EXPECT_EQ(qr->copyLinkButton()->text(), QStringLiteral("复制链接"));
    EXPECT_FALSE(qr->findChild<QWidget *>(QStringLiteral("qrPasswordLine")));
    qr->copyLinkButton()->click();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // The copied text keeps the title as it was given; only the file name drops the slash and the
    // colon.
    EXPECT_EQ(lines[0], QStringLiteral("项目名称：春日/写真:A"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("选片链接：http://")));
    EXPECT_EQ(awaitInfoBars(), QStringList{"已复制|"});
}

TEST_F(SendTest, CodeDialogWithAPasswordCopiesThreeLines)
{
    ProjectPage *page = pageFor(5, 12, std::nullopt, QStringLiteral("春日写真"));
    Project project = page->controller()->project();
    // Set before the send, as the dialog is built from the project the controller holds at that
    // time.
    project.password = QStringLiteral("8866");
    page->controller()->setProject(project);
    requestLog().clear();
    page->titleBar()->sendButton()->click();
    settle();
    QrDialog *qr = qrOf(page);
    ASSERT_TRUE(qr);
    qr->toggleStyle();
    savePng(topDialog(page), QStringLiteral("send_qr_cover_password"));
    qr->setTab(1);
    savePng(topDialog(page), QStringLiteral("send_qr_web_password"));
    EXPECT_EQ(qr->copyLinkButton()->text(), QStringLiteral("复制链接和密码"));
    EXPECT_TRUE(qr->findChild<QWidget *>(QStringLiteral("qrPasswordLine")));
    qr->copyLinkButton()->click();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // The password adds a third line after the title and the link, matching the button's longer
    // text.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QStringLiteral("选片密码：8866"));
    // The band shows only for a studio without WeChat payments.
    const std::shared_ptr<Photog> account = ApiSession::shared().account();
    ASSERT_TRUE(account);
    // A missing subMchid and an empty one count alike. What to expect is worked out from the
    // signed-in account, so the check holds whichever kind of studio is seeded.
    EXPECT_EQ(bool(qr->band()), !account->wallet.subMchid || account->wallet.subMchid->isEmpty());
}

} // namespace
} // namespace vantrel::standin
