/*
 * Three dialogs about a package's option groups: one edits a value, one names a group, and one
 * offers a grid to pick a group from. They are shown through specDialogShow(), whose result is
 * invalid when the user backs out, so the caller's `done` runs for a confirmed answer. The grid is
 * filled by a function that reads the studio's groups and runs again on a retry and on
 * comboSpecChanged. A card's menu and the custom button write through the controller and leave the
 * grid alone. Dialog, controller and reload function can end at different times, so callbacks
 * check them first.
 */
#include "page/combo/combo_spec_dialogs.h"

#include "platform/event_bus.h"

#include "page/combo/combo_dialogs.h"
#include "controller/combo/combo_detail_controller.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/done_bar.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/more_button.h"
#include "widget/read_failed_view.h"
#include "widget/text_entry_panel.h"
#include "widget/typing_limit.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QLineEdit *specDialogBox(const QString &placeholder, int max, bool digits)
{
    auto *box = new QLineEdit;
    box->setPlaceholderText(placeholder);
    box->setFixedHeight(36);
    box->setStyleSheet(TextEntryPanel::boxStyle());
    // A longer value being edited is shown whole; typing stays within the limit.
    TypingLimit::apply(box, digits ? TypingLimit::digits() : TypingLimit::anything(), max);
    return box;
}

void specDialogClose(QWidget *body, const QVariant &result)
{
    if (OverlayHost *host = OverlayHost::of(body))
        host->closeDialog(body, result);
}

// Cancel closes at once, while the confirm button just runs `confirm`, which has to close the
// dialog itself; that is how a refused entry keeps it open.
QWidget *specDialogButtons(QWidget *body, std::function<void()> confirm)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->addStretch(1);
    QPushButton *cancel = TextEntryPanel::actionButton(QStringLiteral("取消"), false);
    QObject::connect(cancel, &QPushButton::clicked, body, [body] { specDialogClose(body, QVariant()); });
    QPushButton *ok = TextEntryPanel::actionButton(QStringLiteral("确定"), true);
    ok->setObjectName(QStringLiteral("specDialogConfirm"));
    QObject::connect(ok, &QPushButton::clicked, body, std::move(confirm));
    layout->addWidget(cancel);
    layout->addWidget(ok);
    return row;
}

// Hands `done` the result if it is valid. A confirmed empty string would be valid too, so the
// dialogs refuse empty entries before they close.
DialogHandle specDialogShow(QWidget *context, QWidget *body, qreal width, std::function<void(const QVariant &)> done)
{
    CommonDialogOptions frame;
    frame.showTitleBar = false;
    frame.showCloseButton = true;
    frame.maxWidth = width;
    frame.maxHeight = 640;
    MyDialogOptions options;
    options.onClosed = [done = std::move(done)](const QVariant &result) {
        if (result.isValid() && done)
            done(result);
    };
    return ViewUtil::showMyDialog(context, new CommonDialog(body, frame), std::move(options));
}

// One option group of the selector: title, description, and the menu of
// a studio's own one.
class SpecCard : public QFrame
{
public:
    SpecCard(const ComboSpec &spec, std::function<void()> pick, std::function<void(const QPoint &)> menu)
        : _pick(std::move(pick)), _menu(std::move(menu))
    {
        setObjectName(QStringLiteral("comboSpecOption"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(70);
        setStyleSheet(QStringLiteral("#comboSpecOption { %1 } #comboSpecOption:hover { %2 }")
                          .arg(Theme::fillStyle(Theme::surfaceRaised(), 6), Theme::fillStyle(Theme::raisedHover())));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->addWidget(Theme::label(spec.title, 14, Theme::text()));
        column->addWidget(Theme::label(spec.desc, 12, Theme::disabledText()));
        if (_menu) {
            // The button isn't in the layout, so it takes no room from the labels; resizeEvent()
            // keeps it in the top right corner and hovering shows it.
            _more = new MoreButton(this);
            _more->hide();
            QObject::connect(_more, &QToolButton::clicked, this,
                             [this] { _menu(_more->mapToGlobal(QPoint(0, _more->height()))); });
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (_more)
            _more->move(width() - 10 - _more->width(), 6);
    }
    void enterEvent(QEnterEvent *) override
    {
        if (_more)
            _more->show();
    }
    void leaveEvent(QEvent *) override
    {
        if (_more)
            _more->hide();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release has to be over the card still, so dragging off it cancels the pick.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _pick();
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (_menu)
            _menu(event->globalPos());
    }

private:
    std::function<void()> _pick;
    std::function<void(const QPoint &)> _menu;
    MoreButton *_more = nullptr;
};

} // namespace

// Turns the two boxes into the stored text "drafts,finals" or an error. 50 and 20 give "50,20"; an
// empty drafts box and 20 give "20"; 10 and 20 are refused, as are missing finals. Equal numbers
// pass.
ComboSpecDialogs::CountAnswer ComboSpecDialogs::countValue(const QString &drafts, const QString &finals)
{
    // toLongLong() answers 0 for empty text and for a number beyond 64 bits, so both count as not
    // given.
    const qint64 d = drafts.trimmed().toLongLong();
    const qint64 f = finals.trimmed().toLongLong();
    if (f <= 0)
        return {{}, QStringLiteral("请输入精修张数")};
    if (d >= 1 && d < f)
        return {{}, QStringLiteral("精修张数不能大于底片张数")};
    if (d < 1)
        return {QString::number(f), {}};
    return {QString::number(d) + QLatin1Char(',') + QString::number(f), {}};
}

// Edits one value of the group, or adds one when there is no `value`; the two cases differ in the
// heading and the start text. A photo-count group gets two number boxes whose entries are joined
// by countValue(), another group one free text box. `done` gets the finished text.
DialogHandle ComboSpecDialogs::openValue(QWidget *context, const ComboSpec &spec, const std::optional<QString> &value,
                                         std::function<void(const QString &text)> done)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("editSpecValDialog"));
    body->setMinimumWidth(340);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->addWidget(Theme::label((value ? QStringLiteral("编辑") : QStringLiteral("添加")) + QStringLiteral("「")
                                          + spec.title + QStringLiteral("」规格"),
                                      16, Theme::text(), true));
    if (spec.isPhotoCount == 1) {
        QLineEdit *drafts = specDialogBox(QStringLiteral("输入底片张数"), 100, true);
        QLineEdit *finals = specDialogBox(QStringLiteral("输入精修张数"), 100, true);
        drafts->setObjectName(QStringLiteral("specDraftsBox"));
        finals->setObjectName(QStringLiteral("specFinalsBox"));
        if (value) {
            // Undoes countValue(): "50,20" splits into 50 and 20, while "20" has no comma and is
            // finals alone, which leaves the drafts box empty.
            const qsizetype comma = value->indexOf(QLatin1Char(','));
            const qint64 d = comma < 0 ? 0 : value->left(comma).toLongLong();
            const qint64 f = (comma < 0 ? *value : value->mid(comma + 1)).toLongLong();
            if (d >= 1)
                drafts->setText(QString::number(d));
            finals->setText(QString::number(f));
        }
        column->addWidget(Theme::label(QStringLiteral("底片张数（可选）"), 13, Theme::secondaryText()));
        column->addWidget(drafts);
        column->addWidget(Theme::label(QStringLiteral("精修张数 <span style='color:%1'>*</span>").arg(Theme::alert().name()),
                                       13, Theme::secondaryText()));
        column->addWidget(finals);
        column->addWidget(specDialogButtons(body, [body, drafts, finals] {
            const CountAnswer answer = countValue(drafts->text(), finals->text());
            if (!answer.error.isEmpty()) {
                ViewUtil::showGlobalInfoBar(answer.error);
                return;
            }
            specDialogClose(body, answer.text);
        }));
        // Lets the setFocus() on the body after opening reach the required box, not the optional
        // one above it.
        body->setFocusProxy(finals);
    } else {
        QLineEdit *box = specDialogBox(QStringLiteral("输入规格值"), 100, false);
        box->setObjectName(QStringLiteral("specValueBox"));
        box->setText(value.value_or(QString()));
        column->addWidget(box);
        column->addWidget(specDialogButtons(body, [body, box] {
            const QString text = box->text().trimmed();
            if (text.isEmpty()) {
                ViewUtil::showGlobalInfoBar(QStringLiteral("请输入规格值"));
                return;
            }
            specDialogClose(body, text);
        }));
        body->setFocusProxy(box);
    }
    const DialogHandle handle = specDialogShow(context, body, 400, [done](const QVariant &r) { done(r.toString()); });
    if (handle)
        body->setFocus(Qt::OtherFocusReason);
    return handle;
}

// Cut first, trimmed second: two blanks followed by "abcdefgh" are cut to the blanks and "abcdef",
// and end as "abcdef". The result has at most eight characters and is empty for blanks alone.
QString ComboSpecDialogs::keptSpecName(const QString &typed)
{
    return typed.left(8).trimmed();
}

// Serves both a new group, with an empty `initial`, and a rename. The saving is left to the
// caller; the name `done` gets has been through keptSpecName() and isn't empty.
DialogHandle ComboSpecDialogs::openSpecName(QWidget *context, const QString &initial,
                                            std::function<void(const QString &name)> done)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("editSpecDialog"));
    body->setMinimumWidth(300);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->addWidget(Theme::label(QStringLiteral("自定义规格项"), 16, Theme::text(), true));
    // The box holds what is kept: a name of eight characters at most.
    QLineEdit *box = specDialogBox(QStringLiteral("输入规格项名称"), 8, false);
    box->setObjectName(QStringLiteral("specNameBox"));
    box->setText(initial.left(8));
    column->addWidget(box);
    column->addWidget(specDialogButtons(body, [body, box] {
        const QString name = keptSpecName(box->text());
        if (name.isEmpty()) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("请输入规格项名称"));
            return;
        }
        specDialogClose(body, name);
    }));
    body->setFocusProxy(box);
    const DialogHandle handle = specDialogShow(context, body, 340, [done](const QVariant &r) { done(r.toString()); });
    if (handle)
        body->setFocus(Qt::OtherFocusReason);
    return handle;
}

namespace {

// After a write of a studio's option group: the bar tells `done` when it
// was done (the grid is read again on "comboSpecChanged", whatever the
// ending).
ComboDetailController::Ended comboSpecWritten(const QString &done)
{
    return [done](WriteEnding ending) { DoneBar::tell(ending, done); };
}

// The menu of a studio's option group card: "编辑" and "删除" (refused for
// the system's own).
std::function<void(const QPoint &)> comboSpecCardMenu(QPointer<QWidget> guard, QPointer<ComboDetailController> owner,
                                                      const ComboSpec &spec,
                                                      std::shared_ptr<std::function<void()>> reload)
{
    // The menu opens later than the card was built, and its entries run later still, so the
    // pointers an entry needs are checked again when it runs. The group is captured by value and
    // doesn't depend on its card.
    return [guard, owner, spec, reload](const QPoint &at) {
        if (!guard)
            return;
        QList<MenuFlyoutItem> items;
        items << MenuFlyoutItem::entry(QStringLiteral("编辑"), [guard, owner, spec, reload] {
            if (!guard || !owner)
                return;
            if (spec.isSystem >= 1) {
                ViewUtil::showGlobalInfoBar({}, QStringLiteral("系统自带规格项，不支持编辑"), InfoBarSeverity::warning);
                return;
            }
            // Passing the id saves the name onto this group; the custom button passes none, for a
            // new one.
            ComboSpecDialogs::openSpecName(guard, spec.title, [owner, spec, reload](const QString &name) {
                if (owner)
                    owner->saveStudioSpec(name, spec.id, comboSpecWritten(QStringLiteral("已保存")));
            });
        });
        items << MenuFlyoutItem::entry(QStringLiteral("删除"), [owner, spec, reload] {
            if (!owner)
                return;
            if (spec.isSystem >= 1) {
                ViewUtil::showGlobalInfoBar({}, QStringLiteral("系统自带规格项，不允许删除"), InfoBarSeverity::warning);
                return;
            }
            owner->removeStudioSpec(spec.id, comboSpecWritten(QStringLiteral("已删除")));
        });
        FlyoutOptions options;
        // The flyout is placed in window coordinates, while the card reports its menu position in
        // global ones.
        options.at = guard->window()->mapFromGlobal(at);
        options.distance = 0;
        MenuFlyout::open(guard, items, options);
    };
}

// "+ 自定义": a new option group of the studio, named in a dialog.
QPushButton *comboSpecCustomButton(QPointer<QWidget> guard, QPointer<ComboDetailController> owner,
                                   std::shared_ptr<std::function<void()>> reload)
{
    auto *custom = new QPushButton(QStringLiteral("+ 自定义\n添加自定义规格项"));
    // openSelector() looks for this name to tell whether an earlier read filled the grid, so a new
    // name has to go into both places.
    custom->setObjectName(QStringLiteral("comboSpecCustom"));
    custom->setFixedHeight(70);
    custom->setCursor(Qt::PointingHandCursor);
    custom->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px dashed %1;"
                                         " border-radius: 6px; }")
                              .arg(Theme::css(Theme::accent()), Theme::css(Theme::surfaceRaised())));
    QObject::connect(custom, &QPushButton::clicked, custom, [guard, owner, reload] {
        if (!guard)
            return;
        ComboSpecDialogs::openSpecName(guard, {}, [owner, reload](const QString &name) {
            if (owner)
                owner->saveStudioSpec(name, std::nullopt, comboSpecWritten(QStringLiteral("已保存")));
        });
    });
    return custom;
}

} // namespace

// Builds an empty grid, starts the first read and shows the dialog; the cards appear when the
// studio's groups arrive. Groups the package already has are left out. Picking a card closes the
// dialog with that group as its result, which is then handed to `done`.
DialogHandle ComboSpecDialogs::openSelector(QWidget *context, ComboDetailController *controller,
                                            std::function<void(const ComboSpec &spec)> done)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("comboSpecSelector"));
    body->setMinimumWidth(560);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(6);
    column->addWidget(Theme::label(QStringLiteral("添加规格项"), 18, Theme::text(), true));
    column->addWidget(Theme::label(QStringLiteral("点击选择规格项"), 13, Theme::secondaryText()));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(260);
    // Only the area: the grid keeps the page ground its scroll area gives it.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *gridHolder = new QWidget;
    auto *grid = new QGridLayout(gridHolder);
    grid->setContentsMargins(0, 10, 0, 0);
    grid->setSpacing(10);
    scroll->setWidget(gridHolder);
    column->addWidget(scroll);

    QPointer<ComboDetailController> owner = controller;
    QPointer<QWidget> guard = body;
    // The shared slot is made empty first, because the function stored in it needs a weak pointer
    // to that same slot; a strong one would be a cycle that never ends.
    auto reload = std::make_shared<std::function<void()>>();
    // The function holds itself weakly: the cards' hooks and a read in
    // flight keep it, and it goes with the dialog.
    *reload = [guard, owner, grid, body, weak = std::weak_ptr<std::function<void()>>(reload)] {
        // From here on a strong copy travels with the read, so the function exists until the
        // answer is dealt with.
        const auto reload = weak.lock();
        if (!guard || !owner || !reload)
            return;
        owner->loadStudioSpecs([guard, owner, grid, body, reload](const QList<ComboSpec> &all,
                                                                  const CallStatus &status) {
            // The answer can come after the dialog was closed or the controller destroyed; `grid`
            // and `body` are plain pointers and are used only past this check.
            if (!guard || !owner)
                return;
            if (!status.ok()) {
                ReadFailedView::showErrorBar(status);
                // The cards of an earlier read stay; with none, the grid
                // shows the failure, not "+ 自定义" alone.
                if (guard->findChild<QPushButton *>(QStringLiteral("comboSpecCustom")))
                    return;
                clearLayout(grid, WidgetLifetime::endsNow);
                // The retry runs the whole read again, and a success replaces this view with the
                // cards. Through the weak pointer it does nothing once the slot is gone.
                auto *failed = new ReadFailedView([weak = std::weak_ptr<std::function<void()>>(reload)] {
                    if (const auto again = weak.lock())
                        (*again)();
                });
                failed->setStatus(status);
                grid->addWidget(failed, 0, 0, 1, 3);
                return;
            }
            clearLayout(grid, WidgetLifetime::endsNow);
            // Counts the cards shown, not the groups read, so skipped groups leave no holes. With
            // three columns, the card with n = 4 goes to row 1, column 1.
            int n = 0;
            for (const ComboSpec &spec : all) {
                if (owner->specList().contains(spec))
                    continue;
                const auto menu = comboSpecCardMenu(guard, owner, spec, reload);
                auto *card = new SpecCard(spec, [body, spec] { specDialogClose(body, QVariant::fromValue(spec)); }, menu);
                grid->addWidget(card, n / 3, n % 3);
                ++n;
            }
            // Takes the place after the last card: after five cards row 1, column 2, after six row
            // 2, column 0. With no cards it stands alone at the start.
            QPushButton *custom = comboSpecCustomButton(guard, owner, reload);
            grid->addWidget(custom, n / 3, n % 3);
            for (int c = 0; c < 3; ++c)
                grid->setColumnStretch(c, 1);
            // The empty row below takes the spare height, so the cards stay together at the top.
            grid->setRowStretch(n / 3 + 1, 1);
        });
    };
    (*reload)();
    // This is how a saved or removed group shows up: the event runs the read again. The weak
    // pointer keeps the subscription from prolonging the function's life.
    bus().on(Events::comboSpecChanged, [weak = std::weak_ptr<std::function<void()>>(reload)](const QVariant &) {
        if (const auto again = weak.lock())
            (*again)();
    }, body);
    // Holds the strong pointer that outlasts this call: the local one ends on return, and without
    // this the event would find nothing to run once no card or read holds it.
    QObject::connect(body, &QObject::destroyed, [hold = reload]() mutable { hold.reset(); });
    return specDialogShow(context, body, 600, [done](const QVariant &r) {
        if (r.canConvert<ComboSpec>())
            done(r.value<ComboSpec>());
    });
}

} // namespace vantrel
