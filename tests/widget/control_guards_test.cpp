// What every control shares: a label shows the text it is given, literally;
// the wheel edits only a focused combo, spin box or slider (a scrolling form
// scrolls); number and amount boxes take what is typed and show what they
// hold.
#include "page_fixture.h"

#include "widget/common_button.h"
#include "constants/my_strings.h"
#include "widget/dropped_chars.h"
#include "iconfont/icon_font.h"
#include "widget/theme.h"
#include "widget/number_box/my_num_text_box.h"
#include "widget/typing_limit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QWheelEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace vantrel {
namespace {

using test::PageFixture;

class ControlGuardsTest : public PageFixture
{
};

// The horizontal extent of what the text adds to the control: the columns
// where the control with the text differs from the control without it.
int inkWidth(QAbstractButton *button, const QString &text)
{
    button->setText(QString());
    const QImage bare = button->grab().toImage();
    button->setText(text);
    const QImage shown = button->grab().toImage();
    int left = shown.width(), right = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != bare.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

TEST_F(ControlGuardsTest, TextsOnButtonsShowTheirAmpersandAndGrabNoMnemonic)
{
    const QString title = QStringLiteral("x y+z&w=v 栏%");
    QString without = title;
    without.remove(QLatin1Char('&'));
    const struct
    {
        const char *kind;
        std::function<QAbstractButton *()> make;
        QFont font;
    } rows[] = {
        {"push button", [] { return new QPushButton; }, QApplication::font()},
        {"tool button", [] { return new QToolButton; }, QApplication::font()},
        {"check box", [] { return new QCheckBox; }, QApplication::font()},
        {"radio button", [] { return new QRadioButton; }, QApplication::font()},
        {"tool-row button", [] { return new CommonButton(QStringLiteral("刷新"), nullptr, {}); }, Theme::font(14)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        QAbstractButton *button = row.make();
        button->setParent(page.get());
        button->setFixedSize(320, 36);
        button->show();
        const int ink = inkWidth(button, title);
        const QFontMetrics metrics(row.font);
        const int whole = metrics.horizontalAdvance(title);
        const int cut = metrics.horizontalAdvance(without);
        // The drawn text is as wide as the whole title, not the title
        // without its "&".
        EXPECT_LT(std::abs(ink - whole), std::abs(ink - cut)) << ink << " " << whole << " " << cut;
        delete button;
    }
    // No "&" of a text becomes an Alt shortcut of its control.
    EXPECT_TRUE(QKeySequence::mnemonic(title).isEmpty());
}

// A tool button at its own size has room for the "&" it shows; the folder
// chooser Qt builds keeps its own mnemonics: "&Choose" reads "Choose", whole.
TEST_F(ControlGuardsTest, ButtonsFitTheirLiteralTextAndQtsChooserReadsItsOwnLabels)
{
    const QString title = QStringLiteral("x y+z&w=v 栏%");
    {
        // (A push button the style sheet draws is measured by the sheet.)
        QToolButton button(page.get());
        button.setText(QString(title).remove(QLatin1Char('&')));
        const int without = button.sizeHint().width();
        button.setText(title);
        EXPECT_GE(button.sizeHint().width() - without, button.fontMetrics().horizontalAdvance(QLatin1Char('&')) - 1);
    }

    QFileDialog chooser(page.get(), QStringLiteral("选择文件夹"), QDir::tempPath());
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    chooser.show();
    settle();
    QPushButton *accept = nullptr;
    for (QPushButton *button : chooser.findChildren<QPushButton *>())
        if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Choose"))
            accept = button;
    ASSERT_TRUE(accept) << "no Choose button";
    const QString label = accept->text();
    QString read = label;
    read.remove(QLatin1Char('&'));
    const QFontMetrics metrics(accept->font());
    const int ink = inkWidth(accept, label);
    EXPECT_LT(std::abs(ink - metrics.horizontalAdvance(read)), std::abs(ink - metrics.horizontalAdvance(label)))
        << "the chooser's button shows its \"&\": " << ink;
    EXPECT_GE(accept->width(), accept->sizeHint().width());
    EXPECT_GE(accept->width(), metrics.horizontalAdvance(read));
    test::saveShot(&chooser, QStringLiteral("folder_chooser"));
}

TEST_F(ControlGuardsTest, ToolRowButtonShowsTheTextItIsGivenThroughAnyPointer)
{
    const auto shot = [this](QPushButton *button) {
        button->setParent(page.get());
        button->setFixedSize(140, 38);
        button->show();
        return button->grab().toImage();
    };
    const auto icon = [] { return new IconFont(IconNames::sousuo, 14, QStringLiteral("#FFFFFF")); };
    auto *relabelled = new CommonButton(QStringLiteral("立即导入"), icon(), {});
    const QImage before = shot(relabelled);
    static_cast<QPushButton *>(relabelled)->setText(QStringLiteral("暂停导入"));
    auto *made = new CommonButton(QStringLiteral("暂停导入"), icon(), {});
    const QImage expected = shot(made);
    const QImage after = relabelled->grab().toImage();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, expected);
    EXPECT_EQ(relabelled->text(), QStringLiteral("暂停导入"));
    EXPECT_GE(relabelled->sizeHint().width(), made->sizeHint().width());
}

TEST_F(ControlGuardsTest, TheWheelScrollsTheFormOverUnfocusedFieldsAndEditsTheFocusedOne)
{
    auto *scroll = new QScrollArea(page.get());
    scroll->setGeometry(100, 100, 400, 300);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->addSpacing(300);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("长沙市"), QStringLiteral("常德市"), QStringLiteral("岳阳市")});
    auto *spin = new QSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(50);
    column->addWidget(combo);
    column->addWidget(spin);
    column->addWidget(slider);
    column->addSpacing(600);
    scroll->setWidget(form);
    scroll->show();
    auto *focused = new QLineEdit(page.get());
    focused->setGeometry(10, 10, 80, 30);
    focused->show();
    settle();
    scroll->verticalScrollBar()->setValue(250);
    settle();

    const auto wheelOver = [](QWidget *target) {
        const QPoint local = target->rect().center();
        QWheelEvent event(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    const struct
    {
        const char *name;
        QWidget *control;
        std::function<int()> value;
        QWidget *focused; // where a wheel meets the control with the focus
    } rows[] = {
        {"combo box", combo, [combo] { return combo->currentIndex(); }, combo},
        {"spin box", spin, [spin] { return spin->value(); }, spin},
        {"spin box's text", spin->findChild<QLineEdit *>(), [spin] { return spin->value(); }, spin},
        {"slider", slider, [slider] { return slider->value(); }, slider},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.control, nullptr);
        focused->setFocus();
        settle();
        // A wheel does not give these controls the focus.
        EXPECT_NE(row.control->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
        const int before = row.value();
        const int top = scroll->verticalScrollBar()->value();
        wheelOver(row.control);
        settle();
        EXPECT_EQ(row.value(), before);
        EXPECT_GT(scroll->verticalScrollBar()->value(), top) << "the form scrolled";
        scroll->verticalScrollBar()->setValue(250);

        row.control->setFocus();
        settle();
        wheelOver(row.focused);
        settle();
        EXPECT_NE(row.value(), before) << "the focused control takes the wheel";
        combo->setCurrentIndex(0);
        spin->setValue(50);
        slider->setValue(50);
        scroll->verticalScrollBar()->setValue(250);
    }
}

// A wheel scrolls rows under a still pointer: the row the pointer was over
// is left (its hover look goes) and the row now under it is entered. When
// the pointer then moves off the rows, the row it had come to rest on is
// left too, as the window system tells it.
TEST_F(ControlGuardsTest, AfterAWheelTheRowUnderTheStillPointerIsTheHoveredOne)
{
    auto *area = new QScrollArea(page.get());
    area->setGeometry(100, 100, 300, 300);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setSpacing(0);
    QList<QPushButton *> rows;
    for (int i = 0; i < 30; ++i) {
        rows << new QPushButton(QStringLiteral("第%1行").arg(i));
        rows.last()->setFixedHeight(40);
        column->addWidget(rows.last());
    }
    area->setWidget(list);
    area->setWidgetResizable(true);
    area->show();
    settle();
    QPushButton *first = rows.first();
    const QPoint at = first->mapToGlobal(first->rect().center());
    QCursor::setPos(at);
    QTest::mouseMove(page.get(), page->mapFromGlobal(at));
    settle();
    ASSERT_TRUE(first->underMouse());
    QWheelEvent wheel(area->viewport()->mapFromGlobal(QPointF(at)), QPointF(at), QPoint(), QPoint(0, -120 * 2),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    ASSERT_GT(area->verticalScrollBar()->value(), 0);
    settle();
    QPushButton *underAfterWheel = nullptr;
    for (QPushButton *row : rows) {
        const bool under = row->rect().contains(row->mapFromGlobal(at));
        EXPECT_EQ(row->underMouse(), under) << row->text().toStdString();
        if (under)
            underAfterWheel = row;
    }
    ASSERT_TRUE(underAfterWheel);
    ASSERT_NE(underAfterWheel, first);
    // A tooltip is for a pointer brought to rest: the row that scrolled
    // under it shows none until the pointer moves.
    underAfterWheel->setToolTip(QStringLiteral("行的说明"));
    const QPoint onRow = underAfterWheel->mapFromGlobal(at);
    QHelpEvent beforeMove(QEvent::ToolTip, onRow, at);
    QApplication::sendEvent(underAfterWheel, &beforeMove);
    settle();
    EXPECT_FALSE(QToolTip::isVisible()) << "a tooltip woke from the rows scrolling";
    QTest::mouseMove(page.get(), page->mapFromGlobal(at) + QPoint(1, 0));
    QHelpEvent afterMove(QEvent::ToolTip, onRow + QPoint(1, 0), at + QPoint(1, 0));
    QApplication::sendEvent(underAfterWheel, &afterMove);
    settle();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("行的说明"));
    QToolTip::hideText();

    const QPoint away = page->mapToGlobal(QPoint(50, 50));
    QCursor::setPos(away);
    QTest::mouseMove(page.get(), QPoint(50, 50));
    settle();
    for (QPushButton *row : rows)
        EXPECT_FALSE(row->underMouse()) << row->text().toStdString() << " keeps the pointer it no longer has";
    delete area;
}

TEST_F(ControlGuardsTest, TypedDigitsReachTheNumberBox)
{
    std::vector<int> reported;
    auto *box = new MyNumTextBox(10, [&](int v) { reported.push_back(v); }, 1, 50, page.get());
    box->setGeometry(100, 100, 110, 32);
    box->show();
    auto *next = new QLineEdit(page.get());
    next->setGeometry(100, 200, 110, 32);
    next->show();
    QLineEdit *edit = box->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("45"));
    EXPECT_EQ(box->text(), QStringLiteral("45"));
    EXPECT_EQ(reported.back(), 45);
    // Above the range: the maximum; letters are not taken.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("9x9"));
    EXPECT_EQ(box->text(), QStringLiteral("50"));
    EXPECT_EQ(reported.back(), 50);
    // Emptied and left: the number held comes back.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    next->setFocus();
    EXPECT_EQ(box->text(), QStringLiteral("50"));
    // The arrows count on from the typed number.
    QTest::mouseClick(box->downButton(), Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("49"));
    EXPECT_EQ(reported.back(), 49);
}

TEST_F(ControlGuardsTest, AmountBoxesShowTheWholeAmountAndLimitOnlyTyping)
{
    auto *edit = new QLineEdit(page.get());
    edit->setGeometry(100, 100, 200, 32);
    TypingLimit::apply(edit, TypingLimit::amount(), 5);
    edit->show();
    edit->setText(QStringLiteral("1250.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("1250.5"));
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("9"));
    EXPECT_EQ(edit->text(), QStringLiteral("1250.5")) << "no longer by typing";
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1250.")) << "a held amount can be shortened";
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("123456a"));
    EXPECT_EQ(edit->text(), QStringLiteral("12345"));
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("9876543"));
    edit->setFocus();
    QTest::keySequence(edit, QKeySequence::Paste);
    EXPECT_EQ(edit->text(), QStringLiteral("98765")) << "a paste is cut to the limit";
}

// The ways a person puts text into a box, each as the box meets it.
enum class LimitWay { typed, pasteKeys, contextMenu, dropped, movedIn, middleButton, inputMethod };

// What the last drop told its source: a move takes the text away from there.
Qt::DropAction limitDropAnswer = Qt::IgnoreAction;

const char *limitWayName(LimitWay way)
{
    switch (way) {
    case LimitWay::typed: return "typed";
    case LimitWay::pasteKeys: return "pasted with the keys";
    case LimitWay::contextMenu: return "pasted from the context menu";
    case LimitWay::dropped: return "dropped";
    case LimitWay::movedIn: return "moved in by a drag";
    case LimitWay::middleButton: return "pasted with the middle button";
    case LimitWay::inputMethod: return "committed by an input method";
    }
    return "";
}

// A point of the box where a click or drop puts the cursor before `index`.
QPoint limitPointBefore(QLineEdit *edit, int index)
{
    for (int x = 0; x < edit->width(); ++x)
        if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == index)
            return QPoint(x, edit->height() / 2);
    ADD_FAILURE() << "no point of the box before character " << index;
    return {};
}

// Puts `text` into the box at `at` (over the selection from `at` of
// `selected` characters, for the ways that replace one) as a person would.
void limitInsert(QLineEdit *edit, LimitWay way, int at, int selected, const QString &text)
{
    edit->setFocus();
    edit->setSelection(at, selected);
    if (selected == 0)
        edit->setCursorPosition(at);
    switch (way) {
    case LimitWay::typed:
        QTest::keyClicks(edit, text);
        break;
    case LimitWay::pasteKeys:
        QApplication::clipboard()->setText(text);
        QTest::keySequence(edit, QKeySequence::Paste);
        break;
    case LimitWay::contextMenu: {
        QApplication::clipboard()->setText(text);
        const QPoint point = limitPointBefore(edit, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, edit->mapToGlobal(point));
        QApplication::sendEvent(edit, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << "no context menu";
        QAction *paste = nullptr;
        for (QAction *action : menu->actions())
            if (action->text().startsWith(QStringLiteral("&Paste")))
                paste = action;
        ASSERT_TRUE(paste && paste->isEnabled()) << "no paste in the context menu";
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
        break;
    }
    case LimitWay::dropped:
    case LimitWay::movedIn: {
        QMimeData data;
        data.setText(text);
        const QPoint point = limitPointBefore(edit, at);
        // A drag that may move the text proposes to move it.
        const Qt::DropActions actions = way == LimitWay::movedIn ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction;
        const Qt::KeyboardModifiers modifiers = way == LimitWay::movedIn ? Qt::ShiftModifier : Qt::NoModifier;
        QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(edit, &enter);
        QDragMoveEvent move(point, actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(edit, &move);
        QDropEvent drop(QPointF(point), actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(edit, &drop);
        limitDropAnswer = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        break;
    }
    case LimitWay::middleButton: {
        QApplication::clipboard()->setText(text, QClipboard::Selection);
        QTest::mouseClick(edit, Qt::MiddleButton, {}, limitPointBefore(edit, at));
        break;
    }
    case LimitWay::inputMethod: {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(edit, &event);
        break;
    }
    }
}

TEST_F(ControlGuardsTest, EveryWayInIsHeldToTheLimitAsTyping)
{
    const struct
    {
        const char *what;
        QString shown; // set by the owner
        int at, selected;
        QString put;
        QString held; // what the box shows and holds afterwards
        int cursor;   // -1: where the way leaves it
    } cases[] = {
        {"fits", QStringLiteral("12"), 2, 0, QStringLiteral("34"), QStringLiteral("1234"), 4},
        {"cut at the limit in the middle", QStringLiteral("12"), 1, 0, QStringLiteral("3456"),
         QStringLiteral("13452"), 4},
        {"a full box takes nothing", QStringLiteral("12345"), 2, 0, QStringLiteral("6"), QStringLiteral("12345"), 2},
        {"an amount longer than the limit takes nothing", QStringLiteral("1250.5"), 6, 0, QStringLiteral("9"),
         QStringLiteral("1250.5"), 6},
        {"over a selection", QStringLiteral("12345"), 1, 2, QStringLiteral("678"), QStringLiteral("16745"), 3},
    };
    const bool selection = QApplication::clipboard()->supportsSelection();
    for (const LimitWay way : {LimitWay::typed, LimitWay::pasteKeys, LimitWay::contextMenu, LimitWay::dropped,
                               LimitWay::movedIn, LimitWay::middleButton, LimitWay::inputMethod}) {
        // The middle button pastes only where the system keeps a selection
        // (X11): QT_QPA_PLATFORM=xcb runs these rows, offscreen has none.
        if (way == LimitWay::middleButton && !selection)
            continue;
        // A drop or a click places the cursor and replaces no selection.
        const bool atPoint = way == LimitWay::dropped || way == LimitWay::movedIn || way == LimitWay::middleButton;
        for (const auto &c : cases) {
            if (atPoint && c.selected > 0)
                continue;
            SCOPED_TRACE(std::string(limitWayName(way)) + ": " + c.what);
            auto *edit = new QLineEdit(page.get());
            edit->setGeometry(100, 100, 300, 32);
            TypingLimit::apply(edit, TypingLimit::amount(), 5);
            edit->setText(c.shown);
            edit->show();
            QStringList edited;
            QObject::connect(edit, &QLineEdit::textEdited, edit, [&edited](const QString &t) { edited << t; });
            limitInsert(edit, way, c.at, c.selected, c.put);
            settle();
            EXPECT_EQ(edit->text().toStdString(), c.held.toStdString());
            EXPECT_EQ(edit->displayText().toStdString(), c.held.toStdString());
            if (c.held == c.shown) {
                EXPECT_TRUE(edited.isEmpty()) << "the box told of a change it did not take: "
                                              << edited.join(QLatin1Char('|')).toStdString();
            } else if (!edited.isEmpty()) {
                EXPECT_EQ(edited.last().toStdString(), c.held.toStdString()) << "the box told a text it does not show";
            }
            if (!atPoint) {
                EXPECT_EQ(edit->cursorPosition(), c.cursor);
            }
            if (way == LimitWay::movedIn) {
                // Only a drag the box took whole may take the text from its
                // source; one cut at the limit copies, one with no room is refused.
                const qsizetype took = c.held.size() - c.shown.size();
                const Qt::DropAction expected =
                    took == 0 ? Qt::IgnoreAction : (took == c.put.size() ? Qt::MoveAction : Qt::CopyAction);
                EXPECT_EQ(limitDropAnswer, expected);
            }
            delete edit;
        }
    }
}

// A number or a name that comes in with characters nobody sees (a
// zero-width space, a word joiner, a direction mark, a byte order mark) is
// taken without them, however it comes in, by every kind of box that takes
// numbers and names: the box holds and tells the digits and letters only.
TEST_F(ControlGuardsTest, EveryWayInTakesNumbersAndNamesWithoutWhatNobodySees)
{
    const QString phone = QStringLiteral("138") + QChar(0x200b) + QStringLiteral("0013") + QChar(0x2060)
                          + QStringLiteral("8000") + QChar(0xfeff);
    const QString name = QStringLiteral("张") + QChar(0x200b) + QStringLiteral("三") + QChar(0x202e);
    const struct
    {
        const char *box;
        std::function<void(QLineEdit *)> make;
        QString put;
        QString held;
    } boxes[] = {
        {"a number box held to its length",
         [](QLineEdit *edit) { TypingLimit::apply(edit, TypingLimit::digits(), 11); }, phone,
         QStringLiteral("13800138000")},
        {"a box of digits only",
         [](QLineEdit *edit) { DroppedChars::allowOnly(edit, QRegularExpression(QStringLiteral("\\d{0,11}"))); },
         phone, QStringLiteral("13800138000")},
        {"a phone box", [](QLineEdit *edit) { DroppedChars::apply(edit); }, phone, QStringLiteral("13800138000")},
        {"a name box", [](QLineEdit *edit) { DroppedChars::apply(edit, MyStrings::namePattern()); }, name,
         QStringLiteral("张三")},
    };
    const bool selection = QApplication::clipboard()->supportsSelection();
    for (const LimitWay way : {LimitWay::typed, LimitWay::pasteKeys, LimitWay::contextMenu, LimitWay::dropped,
                               LimitWay::movedIn, LimitWay::middleButton, LimitWay::inputMethod}) {
        if (way == LimitWay::middleButton && !selection)
            continue;
        for (const auto &b : boxes) {
            SCOPED_TRACE(std::string(limitWayName(way)) + ": " + b.box);
            auto *edit = new QLineEdit(page.get());
            edit->setGeometry(100, 100, 300, 32);
            b.make(edit);
            edit->show();
            QStringList edited;
            QObject::connect(edit, &QLineEdit::textEdited, edit, [&edited](const QString &t) { edited << t; });
            if (way == LimitWay::typed) {
                // Key by key, each with its text (keyClicks takes ASCII only).
                edit->setFocus();
                for (const QChar c : b.put) {
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(edit, &press);
                    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(edit, &release);
                }
            } else {
                limitInsert(edit, way, 0, 0, b.put);
            }
            settle();
            EXPECT_EQ(edit->text().toStdString(), b.held.toStdString());
            ASSERT_FALSE(edited.isEmpty());
            EXPECT_EQ(edited.last().toStdString(), b.held.toStdString());
            delete edit;
        }
    }
}

TEST_F(ControlGuardsTest, NameBoxesSendWhatTheyShow)
{
    auto *edit = new QLineEdit(page.get());
    DroppedChars::apply(edit, QRegularExpression(QStringLiteral("[&=/\\\\?]")));
    QString changed, edited;
    QObject::connect(edit, &QLineEdit::textChanged, [&](const QString &t) { changed = t; });
    QObject::connect(edit, &QLineEdit::textEdited, [&](const QString &t) { edited = t; });
    edit->show();
    edit->setFocus();
    edit->insert(QStringLiteral(" 改名&测试 "));
    EXPECT_EQ(edit->text(), QStringLiteral(" 改名测试 "));
    EXPECT_EQ(changed, edit->text());
    EXPECT_EQ(edited, edit->text());
    QTest::keyClicks(edit, QStringLiteral("/x?"));
    EXPECT_EQ(edit->text(), QStringLiteral(" 改名测试 x"));
    EXPECT_EQ(changed, edit->text());
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
}

} // namespace
} // namespace vantrel

