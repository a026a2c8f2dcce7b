// The local tools' photo viewers over a real folder: paging and its ends,
// held keys and their order, zoom steps and limits, picks reaching the shared
// records, comparison, confirmed deselection, a list that shrinks under the
// viewer, upright decoding, and the screens.

#include "support/layout_checks.h"
#include "support/wait.h"
#include "pick_fixture.h"

#include "controller/tools/pick/select_controller.h"
#include "widget/photo_viewer_strip.h"
#include "widget/photo_viewer_zoom_view.h"
#include "page/tools/pick/photo_remark_dialog.h"
#include "page/tools/pick/photo_view_page.h"
#include "page/tools/pick/photo_view_widgets.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/elided_label.h"
#include "widget/info_bar.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "support/shown_bars.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <type_traits>

namespace vantrel {

namespace {

// A JPEG of that stored size; with an orientation, an EXIF block naming it.
QByteArray viewerJpeg(QSize size, QColor colour, int orientation = 0)
{
    // Without orientation the result is just this picture as JPEG. For 480 x 320 the white mark
    // covers the top left 120 x 80, so one pixel near a corner tells which way a decoded image was
    // turned.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width() / 4, size.height() / 4), Qt::white); // marks the stored top left
    p.end();
    QByteArray bytes;
    {
        // The buffer lives in its own scope so that it is closed and gone before the bytes it
        // writes into are read or cut apart below.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 80);
    }
    if (orientation == 0)
        return bytes;
    // APP1 "Exif": a big-endian TIFF header and one IFD with Orientation.
    QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" "0001" "011200030000000100000000" "00000000");
    // The sum reaches byte 19: past the 8-byte header, the 2-byte entry count and the first 8
    // bytes of the entry, then to the second byte of the value. In big-endian order that is the
    // low byte of a 16-bit number, enough for an orientation.
    tiff[8 + 2 + 8 + 1] = char(orientation);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1 = QByteArray::fromHex("ffe1");
    // A JPEG segment's length counts its own two bytes but not the marker before it. Here the
    // payload is 6 + 26 = 32 bytes, so 34 is written, high byte first.
    const int length = int(payload.size()) + 2;
    app1.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    // The first two bytes are the start-of-image marker and have to stay in front, so the segment
    // goes in directly after them.
    return bytes.left(2) + app1 + bytes.mid(2);
}

// Sends the event straight to the given widget and returns once it is handled. Focus plays no
// part, so a test can reach the page even while a dialog has the keyboard.
void viewerKey(QWidget *page, QEvent::Type type, int key, bool repeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(page, &event);
}

// The release matters: the viewer treats a key pressed during another's hold differently, as the
// held-key test shows, so a press left open would change what the next key does.
void viewerPress(QWidget *page, int key)
{
    viewerKey(page, QEvent::KeyPress, key);
    viewerKey(page, QEvent::KeyRelease, key);
}

// Starts from the window of the given widget, so a bar counts wherever in that window it was put,
// not just under the page.
QStringList viewerInfoBars(QWidget *root)
{
    QStringList titles;
    for (InfoBar *bar : test::seenInfoBars(root->window()))
        titles << bar->title();
    return titles;
}

} // namespace

// Runs the viewer as the program does, through routes. A stack holds a plain base page with the
// viewer opened above it, and the controller in the shared registry owns the photo records that
// both tests and viewer change. A test calls load first, then select if it needs picks, then open.
// Calls such as page and shoot read the router's current page, so they follow whatever is on top.
class ViewerTest : public ::testing::Test
{
protected:
    // A fatal failure here skips the test body but still runs TearDown, which copes with a stack
    // that was never made.
    void SetUp() override
    {
        Theme::apply(qApp);
        ASSERT_TRUE(folder.isValid());
        stack = std::make_unique<QStackedWidget>();
        stack->resize(1280, 800);
        router = new Router(stack.get(), stack.get());
        Router::setShared(router);
        // The tests know this page by its object name: when it is the current page again, the
        // viewer has closed.
        router->addRoute(QStringLiteral("toolBase"), QStringLiteral("/"), [](const QVariantMap &) {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("toolBase"));
            return page;
        });
        // Two tools times two list kinds give four routes. The names come from the page class
        // itself, so what is registered here matches what it opens. The builder captures its
        // values by copy because it runs long after the loop has ended.
        for (const auto tool : {PhotoViewPage::Tool::pick, PhotoViewPage::Tool::del})
            for (const bool selectedOnly : {false, true}) {
                const QString name = PhotoViewPage::routeName(tool, selectedOnly);
                router->addRoute(name, QStringLiteral("/tools/") + name, [tool, selectedOnly](const QVariantMap &a) {
                    return PhotoViewPage::build(tool, selectedOnly, a);
                });
            }
        // The base page has to be in place before a viewer opens, otherwise closing the viewer
        // would have nothing to return to.
        router->clearAndReplace(QStringLiteral("toolBase"));
        stack->show();
        // Qt reports a focus widget only for the active window, and the dialog test presses keys
        // where the focus is.
        QApplication::setActiveWindow(stack.get());
        ViewUtil::setGlobalContext(nullptr);
        controller = Registry::shared().emplace<SelectController>();
    }

    // The order counts: the pages go first, while the shared router and the controller still exist
    // for their destructors, then pending timers get 20 ms to run out, and only then are router
    // and controller withdrawn.
    void TearDown() override
    {
        stack.reset();
        test::letTimersPass(20);
        Router::setShared(nullptr);
        Registry::shared().remove<SelectController>();
    }

    // n photos in the folder, listed by the pick tool; odd ones portrait.
    void load(int n)
    {
        QStringList files;
        for (int i = 0; i < n; ++i) {
            // Zero-padded to four digits, so position 0 is IMG_0001.jpg and position 5 is
            // IMG_0006.jpg.
            const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0')));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            const QSize size = i % 2 ? QSize(300, 450) : QSize(480, 320);
            // The hue moves on by 47 degrees per photo, which gives neighbours clearly different
            // colours in the screenshots; the remainder keeps it below 360.
            file.write(viewerJpeg(size, QColor::fromHsv((i * 47) % 360, 140, 200)));
            files << path;
        }
        controller->loadPhotos(folder.path(), files);
        // Loading goes on after the call returns, so both the flag and the count are awaited. A
        // failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return !controller->isLoading() && controller->photoList().size() == n; }));
    }

    // Adds picks and takes none back: with photo 1 already picked, select({0, 2}) makes three. The
    // status is written into the shared records directly, so viewers learn of it only through the
    // single notify at the end.
    void select(std::initializer_list<int> positions)
    {
        for (int i : positions)
            controller->photoList().at(i)->status = 1;
        controller->notify();
    }

    // The start is a position in the list the viewer shows. With picks 0, 1, 2, 3 and 5,
    // open(true, 4) would show photo 5. The result is null when the page on top is no viewer, so
    // callers assert it before use.
    PhotoViewPage *open(bool selectedOnly, int start)
    {
        EXPECT_TRUE(PhotoViewPage::open({PhotoViewPage::Tool::pick, selectedOnly, start}));
        QCoreApplication::processEvents();
        return qobject_cast<PhotoViewPage *>(router->currentPage());
    }

    // Null whenever the base page is on top, which shoot has to check on each poll.
    PhotoViewPage *page() const { return qobject_cast<PhotoViewPage *>(router->currentPage()); }

    // The label holds rich text; going through a document drops the markup, so tests compare the
    // words alone and survive a change of style.
    QString positionText(PhotoViewPage *p) const
    {
        QTextDocument doc;
        doc.setHtml(p->positionLabel()->text());
        return doc.toPlainText();
    }

    // Answers the open confirmation.
    bool answer(bool confirm)
    {
        // Dialogs that are hidden but not yet deleted may still be children of the stack, hence
        // the test for visibility. False means that no question appeared in time, which callers
        // treat as a failure.
        MessageDialog *shown = nullptr;
        const bool asked = test::waitUntil([&] {
            for (MessageDialog *dialog : stack->findChildren<MessageDialog *>())
                if (dialog->isVisible())
                    shown = dialog;
            return shown != nullptr;
        });
        if (!asked)
            return false;
        (confirm ? shown->confirmButton() : shown->cancelButton())->click();
        // Lets whatever the click posted run before the caller looks at the result.
        QCoreApplication::processEvents();
        return true;
    }

    // Loading and zooming both take time, so a picture taken at once could show a half-drawn
    // state. The wait uses the single view's zoom, so a comparison's cells must be awaited
    // separately, and an empty viewer cannot be shot this way.
    void shoot(const QString &name)
    {
        EXPECT_TRUE(test::waitUntil([&] { return page() && page()->zoomView()->isLoaded() && !page()->zoomView()->isAnimating(); }))
            << "the photo on view never came to rest";
        QDir().mkpath(QStringLiteral(VANTREL_SOURCE_DIR "/build/shots"));
        EXPECT_TRUE(stack->grab().save(QStringLiteral(VANTREL_SOURCE_DIR "/build/shots/") + name + ".png"));
    }

    // Outlives TearDown, as a member, so the photo files are still there while the pages and the
    // controller are being taken down.
    QTemporaryDir folder;
    std::unique_ptr<QStackedWidget> stack;
    // Neither this pointer nor the controller below owns its object here. The controller belongs
    // to the registry and must not be used after TearDown has removed it.
    Router *router = nullptr;
    SelectController *controller = nullptr;
};

TEST_F(ViewerTest, PagingStopsAtTheEndsWithArrowsAndKeys)
{
    load(3);
    PhotoViewPage *p = open(false, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(positionText(p), QStringLiteral("1 / 3"));
    EXPECT_FALSE(p->prevArrow()->isVisible());
    EXPECT_TRUE(p->nextArrow()->isVisible());
    viewerPress(p, Qt::Key_Left);
    EXPECT_EQ(p->currentIndex(), 0);

    // Zoomed on purpose before stepping, so that the identity transform checked next proves a
    // reset and not merely an untouched view.
    p->zoom(true);
    viewerPress(p, Qt::Key_Right);
    EXPECT_EQ(p->currentIndex(), 1);
    EXPECT_TRUE(p->zoomView()->viewTransform().isIdentity()) << "the next photo shows unzoomed";
    p->nextArrow()->click();
    EXPECT_EQ(p->currentIndex(), 2);
    EXPECT_FALSE(p->nextArrow()->isVisible());
    viewerPress(p, Qt::Key_Right);
    EXPECT_EQ(p->currentIndex(), 2) << "no wrap-around";
    EXPECT_EQ(positionText(p), QStringLiteral("3 / 3"));

    // A tile keeps the zoom and pan.
    p->zoom(true);
    // The transform changes while the animation runs, so a value read too early would differ from
    // the final one for reasons unrelated to the tile.
    ASSERT_TRUE(test::waitUntil([&] { return !p->zoomView()->isAnimating(); })) << "the zoom never came to rest";
    const QTransform zoomed = p->zoomView()->viewTransform();
    p->stepToThumbnail(0);
    EXPECT_EQ(p->currentIndex(), 0);
    EXPECT_EQ(p->zoomView()->viewTransform(), zoomed);

    // The photo on view is the file at that position, decoded upright.
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return p->zoomView()->isLoaded(); }));
    EXPECT_EQ(p->zoomView()->url(), controller->photoList().at(0)->path);

    // The list is replaced while the viewer is open. The only photo is both first and last, so
    // both arrows have to go.
    load(1);
    EXPECT_FALSE(p->prevArrow()->isVisible());
    EXPECT_FALSE(p->nextArrow()->isVisible());
}

TEST_F(ViewerTest, HeldKeysActInOrderAndEveryKeyStopsAtThePage)
{
    load(3);
    PhotoViewPage *p = open(false, 0);
    ASSERT_TRUE(p);
    // Space pressed while Right is held steps on and picks nothing.
    viewerKey(p, QEvent::KeyPress, Qt::Key_Right);
    // From position 0 the Right press leads to 1 and this Space to 2. Both keys are released
    // afterwards so that the Space below counts as pressed alone.
    viewerKey(p, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(p->currentIndex(), 2);
    EXPECT_EQ(controller->getSelectedCount(), 0);
    viewerKey(p, QEvent::KeyRelease, Qt::Key_Right);
    viewerKey(p, QEvent::KeyRelease, Qt::Key_Space);

    // Space alone picks the shown record, shared with the tool page.
    viewerPress(p, Qt::Key_Space);
    EXPECT_EQ(controller->photoList().at(2)->status, 1);
    EXPECT_TRUE(p->selectToggle()->isChecked());
    EXPECT_EQ(p->selectToggle()->text(), QStringLiteral("已选"));
    p->selectToggle()->clicked();
    EXPECT_EQ(controller->photoList().at(2)->status, 0);

    // Keys the viewer has no use for stop here too.
    for (int key : {Qt::Key_A, Qt::Key_Up, Qt::Key_Delete}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // A new key event starts out accepted. Marking it ignored first means the check passes
        // only if a handler accepted it.
        press.ignore();
        QApplication::sendEvent(p, &press);
        EXPECT_TRUE(press.isAccepted()) << key;
    }

    // A held arrow steps at the repeat rate.
    viewerKey(p, QEvent::KeyPress, Qt::Key_Left);
    // Starting at position 2, the first press leads to 1 and the repeat to 0, with no release
    // between them.
    viewerKey(p, QEvent::KeyPress, Qt::Key_Left, true);
    EXPECT_EQ(p->currentIndex(), 0);
    viewerKey(p, QEvent::KeyRelease, Qt::Key_Left);

    // Esc closes the viewer.
    viewerPress(p, Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return router->currentPage()->objectName() == QStringLiteral("toolBase"); }))
        << "the viewer stayed";

    // Enter asks for the tags and remark of the shown photo.
    p = open(false, 0);
    ASSERT_TRUE(p);
    LocalPhotoPtr asked;
    QObject::connect(p, &PhotoViewPage::remarkRequested, p, [&asked](const LocalPhotoPtr &photo) { asked = photo; });
    viewerPress(p, Qt::Key_Return);
    // Compares pointers, so it is the shared record itself that was handed over and not a copy.
    // The signal arrives during the key press, whereas the dialog is waited for.
    EXPECT_EQ(asked, controller->photoList().at(0));
    EXPECT_TRUE(test::waitUntil([&] { return stack->findChild<PhotoRemarkDialog *>() != nullptr; }))
        << "the tag and remark dialog opens";
}

// A dialog over the viewer has the keyboard: Return, Space and the arrows,
// pressed where the focus is or sent to the viewer itself, change nothing
// underneath; one remark dialog opens at a time; the "已选择" bar stays off
// the remark dialog's buttons.
TEST_F(ViewerTest, KeysUnderAnOpenDialogChangeNothingUnderneath)
{
    load(3);
    PhotoViewPage *p = open(false, 1);
    ASSERT_TRUE(p);
    // The argument is a null pointer that serves only to name a dialog class; it is never
    // followed. Counting what the user can see leaves out dialogs that exist but are closed.
    const auto seen = [&](auto *type) {
        int shown = 0;
        for (QWidget *dialog : stack->findChildren<std::remove_pointer_t<decltype(type)> *>())
            shown += test::seenByUser(dialog) ? 1 : 0;
        return shown;
    };
    const auto remarks = [&] { return seen(static_cast<PhotoRemarkDialog *>(nullptr)); };
    const auto questions = [&] { return seen(static_cast<MessageDialog *>(nullptr)); };
    // Covers both ways a key can come in: through the focused widget, which may be absent, and
    // straight to the viewer. Processing events afterwards gives a wrongly opened second dialog
    // the chance to show up in the counts.
    const auto pressEverywhere = [&](int key) {
        if (QWidget *focus = QApplication::focusWidget())
            viewerPress(focus, key);
        viewerPress(p, key);
        QCoreApplication::processEvents();
    };

    // The pick's bar, then the remark dialog over it.
    viewerPress(p, Qt::Key_Space);
    ASSERT_EQ(controller->photoList().at(1)->status, 1);
    viewerPress(p, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return remarks() == 1; }));
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Left, Qt::Key_Right}) {
        SCOPED_TRACE(key);
        pressEverywhere(key);
        EXPECT_EQ(remarks(), 1);
        EXPECT_EQ(p->currentIndex(), 1);
        EXPECT_EQ(controller->photoList().at(1)->status, 1);
    }
    // Opened by any other way too, the open one stays the only one.
    EXPECT_FALSE(PhotoRemarkDialog::open(p, controller->photoList().at(1)));
    test::handlePosted();
    EXPECT_EQ(remarks(), 1);
    PhotoRemarkDialog *remark = nullptr;
    for (PhotoRemarkDialog *dialog : stack->findChildren<PhotoRemarkDialog *>())
        if (test::seenByUser(dialog))
            remark = dialog;
    ASSERT_TRUE(remark);
    // Without this wait the loop below could find no bars and pass having compared nothing.
    ASSERT_TRUE(test::waitUntil([&] { return viewerInfoBars(p).contains(QStringLiteral("已选择")); }));
    for (InfoBar *bar : test::seenInfoBars(stack.get())) {
        // Bar and button have different parents, so both are mapped to the stack before their
        // rectangles are compared.
        const QRect barRect(bar->mapTo(stack.get(), QPoint()), bar->size());
        for (QPushButton *button : remark->findChildren<QPushButton *>()) {
            if (button->isVisible()) {
                EXPECT_FALSE(barRect.intersects(QRect(button->mapTo(stack.get(), QPoint()), button->size())))
                    << button->text().toStdString();
            }
        }
    }
    shoot(QStringLiteral("viewer_remark_over_pick_bar"));
    QPushButton *cancel = nullptr;
    for (QPushButton *button : remark->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("取消"))
            cancel = button;
    ASSERT_TRUE(cancel);
    cancel->click();
    ASSERT_TRUE(test::waitUntil([&] { return remarks() == 0; }));
    // The viewer has its keys again.
    viewerPress(p, Qt::Key_Right);
    EXPECT_EQ(p->currentIndex(), 2);

    // In the viewer of the picks Space asks first; while it asks, Space and
    // the arrows ask nothing more and move nothing.
    viewerPress(p, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return router->currentPage()->objectName() == QStringLiteral("toolBase"); }));
    // Photo 1 is still picked from the start of this test, so the viewer of the picks lists three
    // photos, and position 1 is the middle one, from which either arrow could move if it got
    // through.
    select({0, 2});
    p = open(true, 1);
    ASSERT_TRUE(p);
    viewerPress(p, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return questions() == 1; }));
    for (int key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right}) {
        SCOPED_TRACE(key);
        pressEverywhere(key);
        EXPECT_EQ(questions(), 1);
        EXPECT_EQ(p->currentIndex(), 1);
        EXPECT_EQ(controller->getSelectedCount(), 3);
    }
    ASSERT_TRUE(answer(false));
    EXPECT_EQ(controller->getSelectedCount(), 3);
}

TEST_F(ViewerTest, ZoomButtonsStepByOneFromWhateverTheWheelLeft)
{
    load(2);
    PhotoViewPage *p = open(false, 0);
    ASSERT_TRUE(p);
    PhotoZoomView *zoom = p->zoomView();
    EXPECT_FALSE(p->zoomOutButton()->isEnabled());
    EXPECT_TRUE(p->zoomInButton()->isEnabled());

    // One notch counts as 100 pixels: e^(100/500) about the pointer.
    const QPointF at(200, 150);
    // The angle of 120 is one notch of an ordinary wheel; the empty pixel delta makes the view
    // work from the angle. One notch gives a factor of e^0.2, about 1.22.
    QWheelEvent notch(at, zoom->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(zoom, &notch);
    EXPECT_NEAR(p->scale(), std::exp(0.2), 1e-9);
    EXPECT_NEAR(zoom->viewTransform().map(at).x(), at.x(), 1e-6) << "the point under the pointer stays";
    // Together with the first that makes 21 notches, or e^4.2, about 67 times if nothing held it
    // back, so the scale has to end exactly on the limit.
    for (int i = 0; i < 20; ++i)
        QApplication::sendEvent(zoom, &notch);
    EXPECT_NEAR(p->scale(), PhotoZoomView::kMaxScale, 1e-9);
    // One event worth 40 notches back, a factor of e^-8, which overshoots the lower limit by far
    // in a single step.
    QWheelEvent back(at, zoom->mapToGlobal(at), QPoint(), QPoint(0, -120 * 40), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(zoom, &back);
    EXPECT_NEAR(p->scale(), PhotoZoomView::kMinScale, 1e-9);

    struct Step
    {
        qreal from;
        bool in;
        qreal to;
        bool inEnabled;
        bool outEnabled;
    };
    // A button adds or takes exactly 1: 4.5 becomes 5.5, 1.5 becomes 0.5, 1.0 becomes 2.0. At the
    // two outer results the button that led there is disabled, while the other one stays usable.
    for (const Step &step : {Step{4.5, true, 5.5, false, true}, Step{1.5, false, 0.5, true, false},
                             Step{1.0, true, 2.0, true, true}}) {
        // Sets the starting scale directly, since the wheel's powers of e would not land on these
        // round values.
        zoom->setViewTransform(QTransform::fromScale(step.from, step.from));
        (step.in ? p->zoomInButton() : p->zoomOutButton())->click();
        ASSERT_TRUE(test::waitUntil([&] { return !p->zoomView()->isAnimating(); })) << "the zoom never came to rest";
        EXPECT_NEAR(p->scale(), step.to, 1e-6) << step.from;
        EXPECT_EQ(p->zoomInButton()->isEnabled(), step.inEnabled) << step.from;
        EXPECT_EQ(p->zoomOutButton()->isEnabled(), step.outEnabled) << step.from;
    }
}

TEST_F(ViewerTest, ComparisonTicksUpToFourAndFallsBackToOne)
{
    load(6);
    PhotoViewPage *p = open(false, 1);
    ASSERT_TRUE(p);
    // A copy of the list, but of the same records, so a pick made in the viewer can be read
    // through it.
    const LocalPhotoList list = controller->photoList();
    p->checkToCompare(list.at(3));
    ASSERT_TRUE(p->isCompareView());
    EXPECT_EQ(p->compareList(), (LocalPhotoList{list.at(1), list.at(3)})) << "the shown photo comes first";
    EXPECT_EQ(p->compareLabel()->text(), QStringLiteral("正在对比2张照片"));
    EXPECT_EQ(p->compareCells().size(), 2);

    // In a comparison the keys do nothing, Esc included, and a tile ticks.
    for (int key : {Qt::Key_Escape, Qt::Key_Right, Qt::Key_Space, Qt::Key_Return})
        viewerPress(p, key);
    EXPECT_EQ(page(), p);
    EXPECT_EQ(p->currentIndex(), 1);
    EXPECT_EQ(controller->getSelectedCount(), 0);
    // In a comparison this ticks photo 4 where it would otherwise step to it. With 1 and 3 already
    // in, 4 and then 5 fill the four places.
    p->stepToThumbnail(4);
    p->checkToCompare(list.at(5));
    EXPECT_EQ(p->compareList().size(), 4);
    p->checkToCompare(list.at(0));
    EXPECT_EQ(p->compareList().size(), 4) << "a fifth is refused";
    EXPECT_TRUE(test::waitUntil([&] { return viewerInfoBars(p).contains(QStringLiteral("最多只能对比4张照片")); }))
        << viewerInfoBars(p).join('|').toStdString();

    // The select toggle of a cell picks that cell's photo.
    ViewerCompareCell *cell = p->compareCells().at(2);
    // The cells follow the order of ticking, 1, 3, 4, 5, so cell 2 holds photo 4.
    cell->setHovered(true);
    ASSERT_TRUE(cell->selectToggle());
    cell->selectToggle()->clicked();
    EXPECT_EQ(list.at(4)->status, 1);

    // Ticking a photo that is already compared takes it out. Of 1, 3, 4 and 5 only 3 remains, and
    // the single view moves to it although the comparison began on 1.
    for (int i : {1, 4, 5})
        p->checkToCompare(list.at(i));
    EXPECT_FALSE(p->isCompareView());
    EXPECT_EQ(p->currentIndex(), 3) << "single view on the one left";

    // The back button returns to the photo shown before.
    p->checkToCompare(list.at(0));
    p->compareBackButton()->click();
    EXPECT_FALSE(p->isCompareView());
    EXPECT_EQ(p->currentIndex(), 3);
}

TEST_F(ViewerTest, DeselectingInTheSelectedViewerMovesBackAndClosesOnTheLast)
{
    load(6);
    // The viewer now counts within the picks: position 2 of 0, 1, 2, 3, 5 is photo 2, shown as "3
    // / 5". Photo 4 is left out, so list position and photo number part ways from there on.
    select({0, 1, 2, 3, 5});
    PhotoViewPage *p = open(true, 2);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->showThumbs()) << "opens without the strip";
    EXPECT_EQ(positionText(p), QStringLiteral("3 / 5"));

    // Cancelling changes nothing.
    viewerPress(p, Qt::Key_Space);
    ASSERT_TRUE(answer(false));
    EXPECT_EQ(controller->getSelectedCount(), 5);

    // Taken before the answer: once photo 2 is out, the view should fall back to this one, at
    // position 1 of four.
    const LocalPhotoPtr before = controller->photoList().at(1);
    viewerPress(p, Qt::Key_Space);
    ASSERT_TRUE(answer(true));
    EXPECT_EQ(controller->photoList().at(2)->status, 0);
    EXPECT_EQ(positionText(p), QStringLiteral("2 / 4"));
    EXPECT_EQ(p->shownPhoto(), before);
    EXPECT_TRUE(viewerInfoBars(p).contains(QStringLiteral("已取消")));

    // One of two compared photos taken out from its cell ends the comparison.
    const LocalPhotoList selected = controller->selectedPhotoList();
    // The picks are now 0, 1, 3 and 5, so this is photo 5, compared with the shown photo 1. Taking
    // it out leaves 0, 1 and 3.
    p->checkToCompare(selected.at(3));
    ASSERT_EQ(p->compareCells().size(), 2);
    p->compareCells().at(1)->selectToggle()->clicked();
    ASSERT_TRUE(answer(true));
    EXPECT_FALSE(p->isCompareView());
    EXPECT_EQ(p->currentIndex(), 0);
    EXPECT_EQ(controller->getSelectedCount(), 3);

    // At the first photo the next one takes its place; the last one closes.
    for (int left = 3; left > 0; --left) {
        p->selectToggle()->clicked();
        ASSERT_TRUE(answer(true));
        // The rounds should read "1 / 2" and "1 / 1"; after the third there is no photo left to
        // count and the viewer closes.
        if (left > 1) {
            EXPECT_EQ(positionText(p), QStringLiteral("1 / %1").arg(left - 1));
        }
    }
    EXPECT_TRUE(test::waitUntil([&] { return router->currentPage()->objectName() == QStringLiteral("toolBase"); }))
        << "the viewer stayed";
}

TEST_F(ViewerTest, AListShrinkingUnderTheViewerKeepsItsPlaceValid)
{
    load(5);
    select({0, 1, 2, 3, 4});
    PhotoViewPage *p = open(true, 4);
    ASSERT_TRUE(p);
    // This copy keeps its positions while the live list of picks shrinks, so the indices below go
    // on naming the same photos.
    const LocalPhotoList selected = controller->selectedPhotoList();
    p->checkToCompare(selected.at(1));
    p->checkToCompare(selected.at(2));
    ASSERT_EQ(p->compareList().size(), 3);

    // Picks taken back elsewhere: the position stays inside, compared photos
    // that left drop out, and with fewer than two the comparison ends.
    selected.at(3)->status = 0;
    selected.at(4)->status = 0;
    selected.at(1)->status = 0;
    // Three changes reach the viewer in one notice. Picks 0 and 2 remain, so position 4 falls back
    // to 1, the last; of the compared 4, 1 and 2 only 2 is still picked, which is too few.
    controller->notify();
    EXPECT_EQ(p->currentIndex(), 1);
    EXPECT_EQ(positionText(p), QStringLiteral("2 / 2"));
    EXPECT_FALSE(p->isCompareView());

    selected.at(0)->status = 0;
    selected.at(2)->status = 0;
    controller->notify();
    EXPECT_TRUE(p->isEmptyScreen()) << "nothing left: the empty screen, not a crash";
    // Unlike deselecting the last photo in the viewer itself, which closes it, this leaves the
    // page open, and the pick made next brings it back to a photo.
    EXPECT_EQ(page(), p) << "emptied from outside, it stays until closed";
    select({0});
    EXPECT_FALSE(p->isEmptyScreen());
    EXPECT_EQ(positionText(p), QStringLiteral("1 / 1"));
}

TEST_F(ViewerTest, DecodesUprightWithinTheAskedSize)
{
    struct Case
    {
        int orientation;
        int width;
        QSize box;
        QSize expected;
    };
    const QString path = folder.filePath(QStringLiteral("turned.jpg"));
    // Sizes apply to the upright picture. Orientation 8 at width 160 turns 480 x 320 into 320 x
    // 480 and halves it to 160 x 240; a 100 x 100 box scales the turned picture by 100/480, giving
    // about 67 x 100. Width 0 and an empty box set no bound, and a width of 2000 does not enlarge.
    for (const Case &c : {Case{1, 0, {}, {480, 320}}, Case{6, 0, {}, {320, 480}}, Case{8, 160, {}, {160, 240}},
                          Case{6, 0, {100, 100}, {67, 100}}, Case{3, 2000, {}, {480, 320}}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(viewerJpeg(QSize(480, 320), Qt::darkGreen, c.orientation));
        // Closed before decoding, so that the whole file is on disk when the loader opens the same
        // path.
        file.close();
        const QImage image = ViewerImageLoader::decode(path, c.width, c.box);
        EXPECT_NEAR(image.width(), c.expected.width(), 1) << c.orientation << " " << c.width;
        EXPECT_NEAR(image.height(), c.expected.height(), 1) << c.orientation << " " << c.width;
        // White has a grey value of 255 and dark green one of 64, so 200 separates them with room
        // for JPEG's losses. The right size alone would not show a turn made in the wrong
        // direction.
        if (c.orientation == 6) {
            // The stored top left (white) turns to the top right.
            EXPECT_GT(qGray(image.pixel(image.width() - 2, 1)), 200);
            EXPECT_LT(qGray(image.pixel(1, 1)), 200);
        }
    }
    EXPECT_TRUE(ViewerImageLoader::decode(folder.filePath(QStringLiteral("missing.jpg")), 0, {}).isNull());
}

TEST_F(ViewerTest, GridThumbnailsComeUprightAndEveryRequestIsAnsweredOnce)
{
    struct Case
    {
        int orientation;
        int width;
        QSize expected;
    };
    const QString turned = folder.filePath(QStringLiteral("thumb.jpg"));
    // Scaled from the decoder's buffer, kept at the photo's size, turned.
    for (const Case &c : {Case{1, 240, {240, 160}}, Case{1, 2000, {480, 320}}, Case{6, 2000, {320, 480}}}) {
        ASSERT_TRUE(test::pickWrite(turned, viewerJpeg(QSize(480, 320), Qt::darkGreen, c.orientation)));
        const QImage image = LocalThumbLoader::decodeFile(turned, c.width);
        EXPECT_EQ(image.size(), c.expected) << c.orientation << " " << c.width;
        // Orientation 6 moves the mark to the top right; unturned pictures keep it at the top
        // left. The sample lies just inside the corner, and the centre checked afterwards lies
        // outside the mark.
        const QPoint storedTopLeft = c.orientation == 6 ? QPoint(image.width() - 2, 1) : QPoint(1, 1);
        EXPECT_GT(qGray(image.pixel(storedTopLeft)), 200) << c.orientation << " " << c.width;
        EXPECT_LT(qGray(image.pixel(image.width() / 2, image.height() / 2)), 200);
    }

    QStringList paths;
    for (int i = 0; i < 8; ++i) {
        paths.append(folder.filePath(QStringLiteral("grid_%1.jpg").arg(i)));
        ASSERT_TRUE(test::pickWrite(paths.last(), viewerJpeg(QSize(600 + i * 10, 400), Qt::darkBlue)));
    }
    const QString broken = folder.filePath(QStringLiteral("broken.jpg"));
    // Starts with the two bytes that open a JPEG but has no picture behind them, so the failure
    // comes from decoding and not from a missing file.
    ASSERT_TRUE(test::pickWrite(broken, QByteArray("\xFF\xD8 not a photo", 15)));
    LocalThumbLoader loader(8 * 1024, 2);
    QHash<QString, int> answers;
    // Counts answers per path, which is what shows a request answered twice or not at all. The
    // broken file is expected to be answered through the same signal.
    QObject::connect(&loader, &LocalThumbLoader::ready, &loader, [&](const QString &path) { ++answers[path]; });
    for (int round = 0; round < 2; ++round) // asked again while queued or decoding: still one decode
        for (const QString &path : paths + QStringList{broken})
            loader.thumbnail(path);
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return loader.pendingCount() == 0; }, 10000));
    for (const QString &path : paths) {
        EXPECT_EQ(answers.value(path), 1) << qPrintable(path);
        // Set to a value other than the expected one, so the check below passes only if the loader
        // writes the state.
        LocalThumbLoader::State state = LocalThumbLoader::State::loading;
        EXPECT_EQ(loader.thumbnail(path, &state).width(), LocalThumbLoader::kWidth);
        EXPECT_EQ(state, LocalThumbLoader::State::ready);
    }
    EXPECT_EQ(answers.value(broken), 1);
    LocalThumbLoader::State state = LocalThumbLoader::State::loading;
    loader.thumbnail(broken, &state);
    EXPECT_EQ(state, LocalThumbLoader::State::failed) << "a broken file is not decoded again and again";

    // A file that changed is decoded again.
    ASSERT_TRUE(test::pickWrite(paths.at(0), viewerJpeg(QSize(900, 300), Qt::darkBlue)));
    // Same path, new content: this request has to start a second decode, hence two answers in
    // total. At 900 x 300 the new thumbnail is a third as high as it is wide, which tells it from
    // the old one.
    loader.thumbnail(paths.at(0));
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return loader.pendingCount() == 0; }, 10000));
    EXPECT_EQ(answers.value(paths.at(0)), 2);
    EXPECT_NEAR(loader.thumbnail(paths.at(0)).height(), LocalThumbLoader::kWidth / 3, 1);

    // Destroyed with requests queued and decoding: the workers stop first.
    auto busy = std::make_unique<LocalThumbLoader>(8 * 1024, 2);
    for (const QString &path : paths)
        busy->thumbnail(path);
    busy.reset();
    // Gives anything a worker may have left behind time to arrive while the test is still running,
    // so a late call into the destroyed loader would show here.
    test::letTimersPass(50);
}

// In a 1318 x 720 window a long file name ends before the bar's tools, cut
// in its middle with the whole name as its tooltip, and the strip's first
// tile shows whole at the left.
TEST_F(ViewerTest, ALongNameStopsBeforeTheToolsAndTheFirstTileIsWhole)
{
    const QString name = QStringLiteral("婚礼现场_第一机位_新娘入场_慢门特写_精选版本_最终导出_2026年12月26日_%1.jpg")
                             .arg(QStringLiteral("很长的名字").repeated(5));
    const QString path = folder.filePath(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(viewerJpeg(QSize(480, 320), Qt::darkCyan));
    file.close();
    const QString second = folder.filePath(QStringLiteral("IMG_0002.jpg"));
    QFile other(second);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(viewerJpeg(QSize(300, 450), Qt::darkRed));
    other.close();
    controller->loadPhotos(folder.path(), {path, second});
    ASSERT_TRUE(test::waitUntil([&] { return !controller->isLoading() && controller->photoList().size() == 2; }));
    // Sized before the viewer opens, so the bar is laid out for the narrow window from the
    // beginning.
    stack->resize(1318, 720);
    PhotoViewPage *p = open(false, 0);
    ASSERT_TRUE(p);
    ASSERT_TRUE(test::waitUntil([&] { return p->zoomView()->isLoaded(); }));
    QCoreApplication::processEvents();
    ElidedLabel *shown = p->nameLabel();
    EXPECT_EQ(shown->fullText(), controller->photoList().at(0)->name);
    EXPECT_EQ(shown->toolTip(), shown->fullText());
    EXPECT_TRUE(shown->text().startsWith(QStringLiteral("婚礼"))) << shown->text().toStdString();
    EXPECT_TRUE(shown->text().endsWith(QStringLiteral(".jpg"))) << "the middle is cut, the type stays";
    const QRect nameBox = test::rectIn(shown, p);
    const QRect tools = test::rectIn(p->barTools(), p);
    EXPECT_LT(nameBox.right(), tools.left()) << "the name ends before the tools";
    EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->width()) << "what it shows fits";
    EXPECT_EQ(test::overlapping({shown, p->barTools()}, p), "");
    EXPECT_LE(nameBox.left() - test::rectIn(p->positionLabel(), p).right(), 40) << "the name follows its place";
    // The first tile lies whole inside the strip.
    PhotoThumbnailStrip *strip = p->strip();
    ASSERT_TRUE(test::waitUntil([&] { return strip->itemCount() == 2; }));
    QCoreApplication::processEvents();
    // This rectangle is in the viewport's coordinates, so the distance from the strip's own edge
    // needs the viewport's offset added.
    const QRect first = strip->thumbnailRect(0);
    EXPECT_TRUE(strip->viewport()->rect().contains(first)) << first.x() << "," << first.width();
    EXPECT_GE(test::rectIn(strip->viewport(), strip).left() + first.left(), 8) << "clear of the panel's rounded corner";
    shoot(QStringLiteral("viewer_long_name_1318x720"));
}

TEST_F(ViewerTest, Screens)
{
    load(6);
    controller->photoList().at(2)->rating = 5;
    select({1, 2, 4});
    PhotoViewPage *p = open(false, 2);
    ASSERT_TRUE(p);
    shoot(QStringLiteral("viewer_single"));
    p->checkToCompare(controller->photoList().at(3));
    p->checkToCompare(controller->photoList().at(4));
    p->compareCells().at(1)->setHovered(true);
    // Shoot waits only for the single view, so the last of the three cells is awaited here before
    // the comparison is photographed.
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return p->compareCells().at(2)->isLoaded(); }, 3000));
    shoot(QStringLiteral("viewer_compare"));
    p->closePage();
    test::letTimersPass(30);
    p = open(true, 1);
    ASSERT_TRUE(p);
    shoot(QStringLiteral("viewer_selected"));
    for (const LocalPhotoPtr &photo : controller->photoList())
        photo->status = 0;
    controller->notify();
    QCoreApplication::processEvents();
    // Saved directly because shoot would wait for a loaded photo, and the empty screen has none.
    EXPECT_TRUE(stack->grab().save(QStringLiteral(VANTREL_SOURCE_DIR "/build/shots/viewer_empty.png")));
}

} // namespace vantrel
