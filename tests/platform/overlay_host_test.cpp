#include "platform/overlay_host.h"

#include "widget/theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using vantrel::OverlayHost;
using vantrel::OverlayOptions;

namespace {

QWidget *makeDialog(const QString &name)
{
    auto *dialog = new QWidget;
    dialog->setObjectName(name);
    dialog->resize(200, 120);
    auto *layout = new QVBoxLayout(dialog);
    auto *edit = new QLineEdit(dialog);
    edit->setObjectName(name + QStringLiteral("Edit"));
    layout->addWidget(edit);
    return dialog;
}

class OverlayHostTest : public ::testing::Test
{
protected:
    OverlayHostTest()
    {
        page.resize(800, 600);
        button = new QPushButton(QStringLiteral("below"), &page);
        button->setGeometry(10, 10, 100, 30);
        host = OverlayHost::install(&page);
        page.show();
    }

    void escapeOn(const QString &editName)
    {
        auto *edit = page.findChild<QLineEdit *>(editName);
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Escape);
    }

    QWidget page;
    QPushButton *button = nullptr;
    OverlayHost *host = nullptr;
};

// A dialog that, as it goes, closes a flyout of its own.
class ClosesItsFlyout : public QWidget
{
public:
    explicit ClosesItsFlyout(OverlayHost *host) : _host(host) { resize(200, 120); }
    ~ClosesItsFlyout() override
    {
        if (_host && _flyout > 0)
            _host->close(_flyout);
    }
    QPointer<OverlayHost> _host;
    int _flyout = 0;
};

TEST(OverlayHostTeardown, APageClosedUnderOpenDialogsTakesThemWithItAndTheirFlyouts)
{
    auto page = std::make_unique<QWidget>();
    page->resize(800, 600);
    OverlayHost *host = OverlayHost::install(page.get());
    page->show();
    auto *dialog = new ClosesItsFlyout(host);
    QPointer<QWidget> shown(dialog);
    bool heard = false;
    OverlayOptions options;
    options.onClosed = [&heard](const QVariant &) { heard = true; };
    host->open(dialog, options);
    dialog->_flyout = host->open(makeDialog(QStringLiteral("flyout")));
    ASSERT_TRUE(host->isOpen(dialog->_flyout));
    page.reset();
    EXPECT_TRUE(shown.isNull());
    EXPECT_FALSE(heard) << "a dialog gone with its page tells its owner nothing";
}

TEST_F(OverlayHostTest, DialogSitsCentredOverADarkBarrier)
{
    QWidget *dialog = makeDialog(QStringLiteral("a"));
    const int handle = host->open(dialog);
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->geometry(), page.rect());
    EXPECT_EQ(dialog->geometry(), QRect(300, 240, 200, 120));

    // Nothing below the barrier is reachable by the pointer.
    EXPECT_NE(page.childAt(20, 20), button);
    // Black at 80 % over the page.
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::white);
    page.setPalette(palette);
    const QColor seen = page.grab().toImage().pixelColor(700, 50);
    EXPECT_NEAR(seen.red(), 51, 2);
    EXPECT_NEAR(seen.green(), 51, 2);
    EXPECT_EQ(vantrel::Theme::barrier(), QColor(0, 0, 0, 204));
}

TEST_F(OverlayHostTest, StackedDialogsDarkenThePageOnce)
{
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::white);
    page.setPalette(palette);
    const auto seenAt = [&](QPoint at) { return page.grab().toImage().pixelColor(at); };
    const QPoint beside(700, 50); // outside both dialogs

    QWidget *lower = makeDialog(QStringLiteral("a"));
    lower->resize(400, 300);
    lower->setAutoFillBackground(true);
    lower->setPalette(palette);
    const int first = host->open(lower);
    const QColor once = seenAt(beside);
    const QPoint onLower = lower->geometry().topLeft() + QPoint(10, 10); // beside the upper dialogs
    EXPECT_EQ(seenAt(onLower), QColor(Qt::white)) << "the top dialog is not shaded";
    // A second dialog over the same barrier colour: the window keeps the
    // darkness of one dialog, and the dialog below lies in that shade
    // instead of showing as if it were part of the one on top.
    const int second = host->open(makeDialog(QStringLiteral("b")));
    EXPECT_EQ(host->barrierShade(first).alpha(), 0);
    EXPECT_EQ(host->barrierShade(second), vantrel::Theme::barrier());
    EXPECT_EQ(seenAt(beside), once);
    EXPECT_EQ(seenAt(onLower), once) << "the lower dialog is shaded like the page";
    // A menu's light barrier over them shades only the dialog under it by
    // its own colour; the page stays as dark as one dialog made it.
    OverlayOptions light;
    light.barrierColor = QColor(0, 0, 0, 26);
    host->close(second);
    host->open(makeDialog(QStringLiteral("c")), light);
    EXPECT_NEAR(seenAt(onLower).red(), 229, 2) << "under a menu, not blacked out";
    EXPECT_NEAR(seenAt(beside).red(), once.red(), 1);
    // A clear barrier shades nothing.
    OverlayOptions clear;
    clear.barrierColor = QColor(0, 0, 0, 0);
    host->closeAll();
    host->open(makeDialog(QStringLiteral("under")));
    const int menu = host->open(makeDialog(QStringLiteral("m")), clear);
    EXPECT_EQ(host->barrierShade(menu).alpha(), 0);
    EXPECT_EQ(seenAt(beside), once);
    host->closeAll();

    host->open(makeDialog(QStringLiteral("d")), light);
    const QColor faint = seenAt(beside);
    EXPECT_NEAR(faint.red(), 229, 2);
    host->open(makeDialog(QStringLiteral("e")));
    EXPECT_NEAR(seenAt(beside).red(), once.red(), 2);

    // Closing the upper dialog gives the lower its own shade back.
    host->closeAll();
    const int alone = host->open(makeDialog(QStringLiteral("f")));
    const int above = host->open(makeDialog(QStringLiteral("g")));
    host->close(above);
    EXPECT_EQ(host->barrierShade(alone), vantrel::Theme::barrier());
    EXPECT_EQ(seenAt(beside), once);
    EXPECT_FALSE(host->barrierShade(first).isValid());
}

TEST_F(OverlayHostTest, HostFollowsThePageSize)
{
    QWidget *dialog = makeDialog(QStringLiteral("a"));
    host->open(dialog);
    page.resize(1000, 700);
    EXPECT_EQ(host->geometry(), QRect(0, 0, 1000, 700));
    EXPECT_EQ(dialog->geometry().center(), QRect(0, 0, 1000, 700).center());
}

TEST_F(OverlayHostTest, EscClosesTheTopmostOnlyWhenItIsDismissible)
{
    const int a = host->open(makeDialog(QStringLiteral("a")));
    OverlayOptions fixed;
    fixed.barrierDismissible = false;
    const int b = host->open(makeDialog(QStringLiteral("b")), fixed);
    EXPECT_EQ(host->topmost(), b);

    escapeOn(QStringLiteral("bEdit"));
    EXPECT_TRUE(host->isOpen(b));
    EXPECT_TRUE(host->isOpen(a)); // the one below is not reached past b

    host->close(b);
    escapeOn(QStringLiteral("aEdit"));
    EXPECT_FALSE(host->isOpen(a));
    EXPECT_EQ(host->count(), 0);
    EXPECT_FALSE(host->isVisible());
}

TEST_F(OverlayHostTest, EscClosesOneAtATime)
{
    const int a = host->open(makeDialog(QStringLiteral("a")));
    const int b = host->open(makeDialog(QStringLiteral("b")));
    escapeOn(QStringLiteral("bEdit"));
    EXPECT_FALSE(host->isOpen(b));
    EXPECT_TRUE(host->isOpen(a));
}

TEST_F(OverlayHostTest, ClickBesideTheDialogClosesOnlyADismissibleOne)
{
    OverlayOptions fixed;
    fixed.barrierDismissible = false;
    const int a = host->open(makeDialog(QStringLiteral("a")), fixed);
    QWidget *barrier = host->dialog(a)->parentWidget();
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(host->isOpen(a));

    const int b = host->open(makeDialog(QStringLiteral("b")));
    QWidget *dialog = host->dialog(b);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5)); // on the dialog itself
    EXPECT_TRUE(host->isOpen(b));
    QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(host->isOpen(b));
    EXPECT_TRUE(host->isOpen(a));
}

// A double-click whose first click closes a dialog (its "确定", or a click
// beside a dismissible one): the second click must not reach what lay under
// the dialog, while a click made after it still does.
TEST_F(OverlayHostTest, TheClickThatClosesADialogDoesNotFallThroughOnADoubleClick)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    struct Case
    {
        const char *name;
        bool byConfirm;
        QPoint at; // in the window
    };
    const Case cases[] = {
        {"the dialog's 确定", true, QPoint(400, 335)},
        {"beside a dismissible dialog", false, QPoint(700, 50)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *row = new QPushButton(QStringLiteral("row"), &page);
        row->setGeometry(QRect(c.at - QPoint(60, 20), QSize(120, 40)));
        row->show();
        int rowClicks = 0;
        QObject::connect(row, &QPushButton::clicked, row, [&rowClicks] { ++rowClicks; });

        QWidget *dialog = makeDialog(QStringLiteral("confirm"));
        auto *ok = new QPushButton(QStringLiteral("确定"), dialog);
        ok->setGeometry(50, 80, 100, 30);
        QObject::connect(ok, &QPushButton::clicked, host, [this, ok] { host->closeDialog(ok); });
        const int handle = host->open(dialog);
        ASSERT_EQ(dialog->geometry(), QRect(300, 240, 200, 120));
        if (c.byConfirm) {
            ASSERT_EQ(page.childAt(c.at), ok);
        }

        QTest::mouseDClick(page.windowHandle(), Qt::LeftButton, {}, c.at);
        EXPECT_FALSE(host->isOpen(handle));
        EXPECT_EQ(page.childAt(c.at), row);
        EXPECT_EQ(rowClicks, 0) << "the second click went to the row under the dialog";

        QTest::mouseClick(page.windowHandle(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(rowClicks, 1) << "a later click no longer reaches the row";
        delete row;
    }
}

TEST_F(OverlayHostTest, ClosingReportsTheResultAndDeletesTheDialog)
{
    QVariant heard;
    OverlayOptions options;
    options.onClosed = [&heard](const QVariant &result) { heard = result; };
    QWidget *dialog = makeDialog(QStringLiteral("a"));
    QPointer<QWidget> watch(dialog);
    const int handle = host->open(dialog, options);
    QSignalSpy closed(host, &OverlayHost::closed);

    // A widget inside the dialog finds its host and closes its own dialog.
    auto *edit = dialog->findChild<QLineEdit *>();
    ASSERT_EQ(OverlayHost::of(edit), host);
    EXPECT_TRUE(host->closeDialog(edit, QStringLiteral("ok")));
    EXPECT_EQ(heard.toString(), QStringLiteral("ok"));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toInt(), handle);
    EXPECT_FALSE(host->close(handle)); // already closed
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(OverlayHostTest, OfFindsTheHostOfThePage)
{
    EXPECT_EQ(OverlayHost::of(button), host);
    EXPECT_EQ(OverlayHost::of(&page), host);
    EXPECT_EQ(OverlayHost::install(&page), host);
    QWidget lonely;
    EXPECT_EQ(OverlayHost::of(&lonely), nullptr);
}

TEST_F(OverlayHostTest, InfoBarsShowAboveDialogsAndLetClicksThroughElsewhere)
{
    QWidget *layer = host->infoBarLayer();
    auto *bar = new QLabel(QStringLiteral("失败：网络错误"), layer);
    bar->setGeometry(300, 20, 200, 40);
    bar->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(page.childAt(350, 30), bar);
    EXPECT_EQ(page.childAt(20, 20), button); // beside the bar the page is reached

    host->open(makeDialog(QStringLiteral("a")));
    EXPECT_EQ(page.childAt(350, 30), bar); // still above the barrier

    bar->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(OverlayHostTest, ContentAddedLaterStaysBelowOpenDialogs)
{
    host->open(makeDialog(QStringLiteral("a")));
    auto *late = new QPushButton(QStringLiteral("late"), &page);
    late->setGeometry(0, 0, 800, 600);
    late->show();
    EXPECT_NE(page.childAt(20, 20), late);
}

// The focus goes back to the field it came from however the dialogs over it
// close (a loading sign opened over a dialog outlives it), and a list that
// was scrolled stays where it was.
TEST_F(OverlayHostTest, TheFocusComesBackToItsFieldAndTheListStays)
{
    auto *area = new QScrollArea(&page);
    area->setGeometry(0, 50, 400, 300);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    QList<QPushButton *> buttons;
    for (int i = 0; i < 40; ++i)
        rows->addWidget(buttons.emplace_back(new QPushButton(QStringLiteral("行 %1").arg(i))));
    area->setWidget(list);
    area->show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QPushButton *field = buttons[30];
    area->ensureWidgetVisible(field);
    const int scrolled = area->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));

    const struct
    {
        const char *name;
        bool lowerFirst; // the dialog below closes before the one over it
    } orders[] = {{"the loading sign first", false}, {"the dialog below first", true}};
    for (const auto &order : orders) {
        SCOPED_TRACE(order.name);
        const int dialog = host->open(makeDialog(QStringLiteral("a")));
        const int loading = host->open(makeDialog(QStringLiteral("loading")));
        EXPECT_FALSE(field->hasFocus());
        host->close(order.lowerFirst ? dialog : loading);
        host->close(order.lowerFirst ? loading : dialog);
        EXPECT_EQ(host->count(), 0);
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
    }
}

// While a dialog is open no key reaches what lies under it, wherever the
// focus sits: a field of the page given the focus under the dialog, a
// button of the page, a dialog below. Tab goes round the top dialog's own
// fields. Closed, the page types again.
TEST_F(OverlayHostTest, KeysReachOnlyTheTopmostDialog)
{
    QApplication::setActiveWindow(&page);
    auto *field = new QLineEdit(&page);
    field->setGeometry(10, 50, 200, 30);
    field->show();
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    const int lower = host->open(makeDialog(QStringLiteral("lower")));
    const int upper = host->open(makeDialog(QStringLiteral("upper")));
    auto *lowerEdit = page.findChild<QLineEdit *>(QStringLiteral("lowerEdit"));
    auto *upperEdit = page.findChild<QLineEdit *>(QStringLiteral("upperEdit"));
    ASSERT_TRUE(lowerEdit && upperEdit);

    QTest::keyClicks(upperEdit, QStringLiteral("ab"));
    EXPECT_EQ(upperEdit->text(), QStringLiteral("ab"));
    for (QLineEdit *under : {field, lowerEdit}) {
        under->setFocus();
        QTest::keyClicks(under, QStringLiteral("cd"));
        EXPECT_TRUE(under->text().isEmpty()) << under->objectName().toStdString();
    }
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(pressed, 0);

    upperEdit->setFocus();
    QTest::keyClick(upperEdit, Qt::Key_Tab);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(host->dialog(upper)->parentWidget()->isAncestorOf(focus)) << focus->objectName().toStdString();

    host->close(upper);
    host->close(lower);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ef"));
    EXPECT_EQ(field->text(), QStringLiteral("ef"));
}

} // namespace
