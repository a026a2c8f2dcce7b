/*
 * Builds the dialogs and the card menu with which combos and portfolios are renamed, shared, moved
 * to the top, deleted and looked at. The name dialogs share one body: it checks the input, hands
 * the result to the caller together with a callback, and closes only when that callback is given
 * true. The card menu copies the record while the index is valid; its entries run later, so they
 * hold guarded pointers and test them again on each press. The info dialog only displays a combo,
 * and showComboInfo reads that combo from the backend first.
 */
#include "page/combo/combo_dialogs.h"

#include "page/combo/showcase_code_dialog.h"

#include "constants/my_strings.h"
#include "controller/combo/showcase_list_controller.h"
#include "controller/main/main_controller.h"
#include "model/combo.h"
#include "platform/registry.h"
#include "service/combo_service.h"
#include "utils/common_util.h"
#include "utils/shown_text.h"
#include "widget/common_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/dropped_chars.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Each value has its own case in cardMenuIcon, whose switch has no default: a new value without a
// case would give an empty icon.
enum class CardMenuGlyph { edit, share, pinTop, remove };

// The small white line drawings that lead the card menu's entries.
QIcon cardMenuIcon(CardMenuGlyph glyph)
{
    constexpr qreal ratio = 2.0;
    QPixmap pixmap(QSize(16, 16) * ratio);
    // The pixmap has 32 by 32 real pixels, and the ratio of 2 makes the painter work in units from
    // 0 to 16. It must be set before the painter is created, or the drawings would fill only a
    // quarter of the icon.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap starts with undefined content, so it is cleared before the strokes go on.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case CardMenuGlyph::edit: {
        // A pencil over a base line.
        QPainterPath pencil;
        pencil.moveTo(3.5, 12.5);
        pencil.lineTo(4.2, 9.6);
        pencil.lineTo(10.8, 3.0);
        pencil.lineTo(13.0, 5.2);
        pencil.lineTo(6.4, 11.8);
        pencil.closeSubpath();
        p.drawPath(pencil);
        p.drawLine(QPointF(9.4, 4.4), QPointF(11.6, 6.6));
        p.drawLine(QPointF(3.0, 14.5), QPointF(13.0, 14.5));
        break;
    }
    case CardMenuGlyph::share:
        // Three linked dots.
        p.drawLine(QPointF(5.0, 8.0), QPointF(11.0, 4.2));
        p.drawLine(QPointF(5.0, 8.0), QPointF(11.0, 11.8));
        // The fill is switched on only for the dots. The pen still outlines them, so a radius of
        // 1.9 plus half of the 1.4 stroke gives dots 5.2 units wide.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(4.2, 8.0), 1.9, 1.9);
        p.drawEllipse(QPointF(11.8, 3.8), 1.9, 1.9);
        p.drawEllipse(QPointF(11.8, 12.2), 1.9, 1.9);
        break;
    case CardMenuGlyph::pinTop:
        // A bar with an arrow rising to it.
        p.drawLine(QPointF(3.0, 2.8), QPointF(13.0, 2.8));
        p.drawLine(QPointF(8.0, 6.0), QPointF(8.0, 14.0));
        p.drawLine(QPointF(4.6, 9.4), QPointF(8.0, 6.0));
        p.drawLine(QPointF(11.4, 9.4), QPointF(8.0, 6.0));
        break;
    case CardMenuGlyph::remove:
        // A bin with its lid.
        p.drawLine(QPointF(2.8, 4.2), QPointF(13.2, 4.2));
        p.drawLine(QPointF(6.2, 4.2), QPointF(6.8, 2.4));
        p.drawLine(QPointF(6.8, 2.4), QPointF(9.2, 2.4));
        p.drawLine(QPointF(9.2, 2.4), QPointF(9.8, 4.2));
        p.drawRoundedRect(QRectF(4.2, 4.2, 7.6, 9.8), 1.2, 1.2);
        p.drawLine(QPointF(6.8, 7.0), QPointF(6.8, 11.2));
        p.drawLine(QPointF(9.2, 7.0), QPointF(9.2, 11.2));
        break;
    }
    // Painting ends before the icon takes its copy of the pixmap, so no painter is still active on
    // the shared image.
    p.end();
    return QIcon(pixmap);
}

MenuFlyoutItem cardMenuEntry(CardMenuGlyph glyph, const QString &text, std::function<void()> onPressed)
{
    MenuFlyoutItem item = MenuFlyoutItem::entry(text, std::move(onPressed));
    item.leading = cardMenuIcon(glyph);
    return item;
}

// The body of the name dialogs; with `withDesc`, the portfolio's
// description box under the name (at most 300 characters), and the result
// is a map of "title" and "desc". `requireDesc` refuses a blank description.
class ComboNameBody : public QWidget
{
public:
    using Submit = std::function<void(const QVariant &result, ComboDialogs::Settled settled)>;

    // `noun` goes into the hint and the messages: "作品" gives "请输入作品名称". `requireDesc` may be true
    // only along with `withDesc`, because the confirm handler then reads `_desc`, which stays null
    // without the description box.
    ComboNameBody(Submit submit, const QString &initial, bool filterName, const QString &noun, bool withDesc = false,
                  const QString &initialDesc = {}, bool requireDesc = false)
        : _submit(std::move(submit))
    {
        setObjectName(QStringLiteral("comboNameDialog"));
        auto *panel = new TextEntryPanel(QStringLiteral("输入") + noun + QStringLiteral("名称"), 20, this);
        _box = panel->box();
        _box->setFixedHeight(40);
        _box->setText(initial);
        if (withDesc) {
            _desc = new QPlainTextEdit(initialDesc);
            _desc->setObjectName(QStringLiteral("comboDescBox"));
            _desc->setPlaceholderText(QStringLiteral("作品简介，300字以内"));
            _desc->setFont(Theme::font(14));
            // The height is measured from the font, so the font is set first. Four lines plus 20
            // pixels come to 88 at a line spacing of 17.
            _desc->setMinimumHeight(4 * _desc->fontMetrics().lineSpacing() + 20);
            // The name box's style is reused by swapping the class name in its selectors; left as
            // it was, it would not match this widget.
            _desc->setStyleSheet(TextEntryPanel::boxStyle().replace(QLatin1String("QLineEdit"),
                                                                    QLatin1String("QPlainTextEdit")));
            // QPlainTextEdit has no length limit of its own, so the text is cut after each change:
            // a paste that brings it to 305 keeps the first 300. Length is counted in UTF-16
            // units, so an emoji outside the basic plane counts as two.
            connect(_desc, &QPlainTextEdit::textChanged, this, [this] {
                const QString text = _desc->toPlainText();
                if (text.size() <= kDescLimit)
                    return;
                // Keeps setPlainText from signalling another change from inside this handler.
                const QSignalBlocker block(_desc);
                _desc->setPlainText(text.left(kDescLimit));
                _desc->moveCursor(QTextCursor::End);
            });
            // The cast is unchecked, so the panel's layout has to stay a QVBoxLayout with the name
            // box as its first item; index 1 then falls just below it. The insertion also gives
            // the description box its parent.
            auto *panelColumn = static_cast<QVBoxLayout *>(panel->layout());
            panelColumn->insertWidget(1, _desc);
        }
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(panel);
        // Focus given to this body lands in the name box; _openNameBody relies on that.
        setFocusProxy(_box);
        if (filterName)
            DroppedChars::apply(_box, MyStrings::namePattern());
        const InfoBarSeverity severity = withDesc ? InfoBarSeverity::warning : InfoBarSeverity::error;
        connect(panel, &TextEntryPanel::confirmPressed, this, [this, noun, requireDesc, severity] {
            // A second press while the first runs joins it (the runner):
            // nothing is sent twice.
            const QString name = _box->text().trimmed();
            // The name was trimmed above, so one made only of spaces counts as empty, and " A " is
            // submitted as "A".
            if (name.isEmpty()) {
                ViewUtil::showInfoBar(this, QStringLiteral("请输入") + noun + QStringLiteral("名称"), {}, severity);
                return;
            }
            if (requireDesc && _desc->toPlainText().trimmed().isEmpty()) {
                ViewUtil::showInfoBar(this, QStringLiteral("请输入") + noun + QStringLiteral("简介"), {}, severity);
                return;
            }
            // The description goes out as typed, with its outer spaces and line breaks; trimming
            // served only the blank check. The keys must match those that openPortfolioText reads,
            // while openName expects the plain string.
            const QVariant result = _desc ? QVariant(QVariantMap{{QStringLiteral("title"), name},
                                                                 {QStringLiteral("desc"), _desc->toPlainText()}})
                                          : QVariant(name);
            QPointer<ComboNameBody> self = this;
            // The answer may come after the dialog has gone, hence the guarded pointer. False
            // leaves the dialog open with the text in place, so the user can correct it or press
            // again.
            _submit(result, [self](bool close) {
                if (!self || !close)
                    return;
                if (OverlayHost *host = OverlayHost::of(self))
                    host->closeDialog(self, QVariant());
            });
        });
        // Cancelling closes the dialog without calling `_submit`, so the caller's `done` is not
        // run by it. The dialog's own result is empty on both ways out, since the input travels
        // through `_submit`.
        connect(panel, &TextEntryPanel::cancelPressed, this, [this] {
            if (OverlayHost *host = OverlayHost::of(this))
                host->closeDialog(this, QVariant());
        });
    }

private:
    static constexpr int kDescLimit = 300;
    Submit _submit;
    QLineEdit *_box;
    // Null in a dialog that asks only for a name; the confirm handler chooses the form of its
    // result by this.
    QPlainTextEdit *_desc = nullptr;
};

QLabel *comboInfoMark(bool yes)
{
    QLabel *mark = Theme::label(yes ? QStringLiteral("\u2714") : QStringLiteral("\u2716"), 14,
                                yes ? Theme::accent() : Theme::error());
    mark->setObjectName(yes ? QStringLiteral("comboInfoYes") : QStringLiteral("comboInfoNo"));
    return mark;
}

} // namespace

// Turns a list view into a wrapping grid of cards that cannot be selected, edited or focused
// through the view itself.
void ComboDialogs::setUpIconGrid(QListView *view)
{
    view->setViewMode(QListView::IconMode);
    view->setFlow(QListView::LeftToRight);
    view->setWrapping(true);
    // Lays the items out again on each resize, so the number of columns follows the width.
    view->setResizeMode(QListView::Adjust);
    // Icon mode would otherwise let the user drag items about.
    view->setMovement(QListView::Static);
    // The view may then measure one item for all of them, so the delegate has to give every item
    // the same size.
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFrameShape(QFrame::NoFrame);
    // Without tracking, move events arrive only while a button is held, and hovering over a card
    // would go unnoticed.
    view->setMouseTracking(true);
    view->setFocusPolicy(Qt::NoFocus);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

// `done` receives a trimmed name that is not empty and has to call `settled` once the outcome is
// known: true closes the dialog, false keeps it open. If it never calls it, the dialog stays until
// it is cancelled.
DialogHandle ComboDialogs::openName(QWidget *context, const QString &title, const QString &initial,
                                    std::function<void(const QString &name, Settled settled)> done,
                                    const QString &noun)
{
    auto submit = [done = std::move(done)](const QVariant &result, Settled settled) {
        done(result.toString(), std::move(settled));
    };
    return _openNameBody(context, title, new ComboNameBody(std::move(submit), initial, true, noun));
}

DialogHandle ComboDialogs::openPortfolioText(
    QWidget *context, const QString &title, const QString &initialTitle, const QString &initialDesc, bool creating,
    std::function<void(const QString &name, const QString &desc, Settled settled)> done)
{
    auto submit = [done = std::move(done)](const QVariant &result, Settled settled) {
        const QVariantMap map = result.toMap();
        done(map.value(QStringLiteral("title")).toString(), map.value(QStringLiteral("desc")).toString(),
             std::move(settled));
    };
    // `creating` becomes the body's `requireDesc`: a new portfolio needs a description, while an
    // existing one may have its description emptied.
    auto *body = new ComboNameBody(std::move(submit), initialTitle, true, QStringLiteral("作品"), true, initialDesc,
                                   creating);
    return _openNameBody(context, title, body);
}

// Common frame of the name dialogs. Focus passes from the dialog to the body and on to the name
// box, so typing can start at once.
DialogHandle ComboDialogs::_openNameBody(QWidget *context, const QString &title, QWidget *body)
{
    CommonDialogOptions frame;
    frame.title = title;
    frame.maxWidth = 368;
    auto *dialog = new CommonDialog(body, frame);
    dialog->setFocusProxy(body);
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog);
    // Focus is set only after the dialog is shown; without a handle the body is not touched again.
    if (handle)
        body->setFocus(Qt::OtherFocusReason);
    return handle;
}

void ComboDialogs::openCardMenu(QWidget *context, ShowcaseListController *controller, int index,
                                const QPoint &globalPos)
{
    auto *combos = qobject_cast<ComboController *>(controller);
    auto *portfolios = qobject_cast<PortfolioController *>(controller);
    // A controller that is neither of the two kinds opens no menu, nor does an index outside the
    // list: with a count of 3, only 0 to 2 pass.
    if (!controller || index < 0 || index >= controller->count() || (!combos && !portfolios))
        return;
    // The entries run after this method has returned, when the widget or the list may already be
    // destroyed; the guarded pointers then read as null.
    QPointer<QWidget> guard = context;
    QPointer<ShowcaseListController> list = controller;
    QList<MenuFlyoutItem> items;
    if (combos) {
        const Combo combo = combos->comboList()[index];
        // The copy of the combo keeps the entry on the right record even if the list changes while
        // the menu is open. Permission is asked on the press, not while the menu is built, so the
        // entry appears either way.
        items << cardMenuEntry(CardMenuGlyph::edit, QStringLiteral("重命名"), [guard, list, combo] {
            if (!guard || !list || !list->hasPermission(list->manageKey(), true))
                return;
            openName(guard, QStringLiteral("编辑套系"), combo.title,
                     [list, id = combo.id](const QString &name, Settled settled) {
                         // The list may have gone while the dialog was open. The cast then yields
                         // null, and settling with false leaves the typed name on screen.
                         auto *c = qobject_cast<ComboController *>(list);
                         if (!c) {
                             settled(false);
                             return;
                         }
                         c->rename(id, name, [settled](WriteEnding ending) { settled(carriedOut(ending)); });
                     });
        });
        // Sharing works from the copied record alone, so it needs the widget but not the list.
        items << cardMenuEntry(CardMenuGlyph::share, QStringLiteral("分享"), [guard, combo] {
            if (guard)
                ShowcaseCodeDialog::openCombo(guard, combo);
        });
    } else {
        const Portfolio portfolio = portfolios->portfolioList()[index];
        items << cardMenuEntry(CardMenuGlyph::edit, QStringLiteral("编辑"), [guard, list, portfolio] {
            if (!guard || !list || !list->hasPermission(list->manageKey(), true))
                return;
            // A portfolio without a description opens with an empty box. The false below marks
            // this as an edit, so that box may stay empty.
            openPortfolioText(guard, QStringLiteral("编辑作品"), portfolio.title, portfolio.desc.value_or(QString()),
                              false,
                              [list, id = portfolio.id](const QString &name, const QString &desc, Settled settled) {
                                  auto *c = qobject_cast<PortfolioController *>(list);
                                  if (!c) {
                                      settled(false);
                                      return;
                                  }
                                  c->update(id, name, desc,
                                            [settled](WriteEnding ending) { settled(carriedOut(ending)); });
                              });
        });
        items << cardMenuEntry(CardMenuGlyph::share, QStringLiteral("分享"), [guard, portfolio] {
            if (guard)
                ShowcaseCodeDialog::openPortfolio(guard, portfolio);
        });
    }
    // Taken while the index is still valid. The entries below use the id, so they reach the same
    // record even after cards have been added or moved.
    const qint64 id = controller->idAt(index);
    const QString recordTitle = combos ? combos->comboList()[index].title : portfolios->portfolioList()[index].title;
    const QString noun = combos ? QStringLiteral("套系") : QStringLiteral("作品");
    items << cardMenuEntry(CardMenuGlyph::pinTop, QStringLiteral("置顶"), [list, id] {
        if (list)
            list->reorderToTop(id);
    });
    // A delete already running for this record makes the press do nothing, so no second
    // confirmation opens.
    items << cardMenuEntry(CardMenuGlyph::remove, QStringLiteral("删除"), [guard, list, id, recordTitle, noun] {
        if (!guard || !list || !list->hasPermission(list->manageKey(), true) || list->isRemoving(id))
            return;
        ConfirmDialogOptions confirm;
        confirm.content = QStringLiteral("删除后将无法找回，请谨慎操作");
        confirm.callback = [list, id] {
            // The card shows the delete running; the list tells its end.
            if (list)
                list->remove(id, [](WriteEnding) {});
        };
        // One arg call fills both places in a single pass, so a title that itself contains "%1"
        // keeps it as plain text.
        ViewUtil::showConfirmDialog(guard, QStringLiteral("确定要删除%1「%2」吗？").arg(noun, ShownText::clean(recordTitle)),
                                    std::move(confirm));
    });
    FlyoutOptions options;
    // The flyout is placed in the window's coordinates: a click at (500, 300) with the window's
    // content starting at (100, 100) becomes (400, 200).
    options.at = context->window()->mapFromGlobal(globalPos);
    options.distance = 0;
    MenuFlyout::open(context, items, options);
}

DialogHandle ComboDialogs::openInfo(QWidget *context, const Combo &combo)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("comboInfoDialog"));
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(30, 20, 30, 30);
    grid->setVerticalSpacing(16);
    // The values keep a gap from their labels, at the dialog's right edge.
    grid->setHorizontalSpacing(40);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // `row` is shared by reference and moves on with each call, so the order of the calls is the
    // order on screen.
    const auto add = [&](const QString &label, QWidget *value) {
        grid->addWidget(Theme::label(label, 14, Theme::secondaryText()), row, 0);
        grid->addWidget(value, row, 1, Qt::AlignRight);
        ++row;
    };
    const auto text = [](const QString &value) { return Theme::label(value); };
    // The price is kept in hundredths and divided as a double, so 12345 becomes 123.45;
    // whole-number division would lose the fraction.
    add(QStringLiteral("价格"), text(QStringLiteral("￥") + CommonUtil::formatPrice(double(combo.price) / 100.0)));
    // A duration text wins when there is one. Otherwise the hours are shown: a time of 2 gives
    // "2小时", and a missing one "0小时".
    add(QStringLiteral("拍摄时长"),
        text(combo.duration ? *combo.duration
                            : QString::number(combo.time.value_or(0)) + QStringLiteral("小时")));
    add(QStringLiteral("拍摄张数"), text(QString::number(combo.draftCount) + QStringLiteral("张")));
    add(QStringLiteral("精修张数"), text(QString::number(combo.finalCount) + QStringLiteral("张")));
    add(QStringLiteral("底片全送"), comboInfoMark(combo.draftFree >= 1));
    // The number appears only when clothing is offered and the count is above zero: offered with 3
    // shows "3套", offered without a count shows the tick, and not offered shows the cross whatever
    // the count. A count above zero also means the optional holds a value, so it can be
    // dereferenced.
    if (combo.isOfferClothing >= 1 && combo.clothingNum.value_or(0) > 0)
        add(QStringLiteral("提供服装"), text(QString::number(*combo.clothingNum) + QStringLiteral("套")));
    else
        add(QStringLiteral("提供服装"), comboInfoMark(combo.isOfferClothing >= 1));
    add(QStringLiteral("提供化妆"), comboInfoMark(combo.isOfferMake >= 1));
    add(QStringLiteral("提供相册"), comboInfoMark(combo.isOfferAlbum >= 1));
    // `row` is now 8, one past the last filled row. That empty row takes the spare height and
    // keeps the others together at the top.
    grid->setRowStretch(row, 1);
    CommonDialogOptions frame;
    frame.title = QStringLiteral("套系信息");
    frame.maxWidth = 345;
    frame.maxHeight = 460;
    // The dialog's full width, each value at its right edge, well apart
    // from its label.
    body->setMinimumWidth(frame.maxWidth);
    return ViewUtil::showMyDialog(context, new CommonDialog(body, frame));
}

// The caller decides `mayView`; without it the refusal is shown and nothing is read. Otherwise a
// loading dialog stands until the answer comes.
void ComboDialogs::showComboInfo(QWidget *context, qint64 comboId, bool mayView)
{
    if (!mayView) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
        return;
    }
    const DialogHandle loading = ViewUtil::showLoadingDialog(context);
    ComboService().getInfo(comboId, context, [context, loading](std::optional<Combo> combo, const CallStatus &status) {
        // Hidden first, ahead of the three possible outcomes, so no return below can leave the
        // loading dialog standing.
        ViewUtil::hideLoadingDialog(loading);
        // A read that failed is told as such; only an answer without the
        // package says it is not there.
        if (!combo && !status.ok()) {
            ReadFailedView::showErrorBar(status);
            return;
        }
        if (!combo) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("套系未找到"));
            return;
        }
        openInfo(context, *combo);
    });
}

} // namespace vantrel
