#include "widget/rebuild_keeper.h"

#include "platform/overlay_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace vantrel {

namespace {

// How long a rebuilt content is given to lay itself out once its parts
// have shown, and how many such spells it may wait for them to show.
constexpr int kRebuildSettleMs = 400;
constexpr int kRebuildSettleRounds = 25;
// While a position is being brought back, the area holds it here: a rebuild
// meanwhile keeps that position, not the one the content was short of.
constexpr char kRebuildWanted[] = "rebuildKeeperWanted";
constexpr char kRebuildWatch[] = "rebuildKeeperWatch";

// A widget its owner hid on purpose (a new one that was never shown yet is
// not): the focus does not go there.
bool rebuildKeeperHidden(const QWidget *widget, const QWidget *part)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
        if (w == part)
            break;
    }
    return false;
}

// Rows added to a shown list are shown on a later turn of the event loop
// (until then they are hidden without having been hidden on purpose); a
// loaded machine can let any time pass before that turn.
bool rebuildKeeperShowing(const QList<QPointer<QWidget>> &parts)
{
    return std::any_of(parts.begin(), parts.end(), [](const QPointer<QWidget> &part) {
        return part && part->isHidden() && !part->testAttribute(Qt::WA_WState_ExplicitShowHide);
    });
}

// Ends the return once the new content has been shown and laid out: a quiet
// spell after the last of its parts showed, or the longest wait for parts
// that never show (their page is hidden).
void rebuildKeeperSettle(QObject *watch, QScrollBar *bar, int wanted, const std::function<void()> &show,
                         const QList<QPointer<QWidget>> &parts, int roundsLeft, bool shown)
{
    QTimer::singleShot(kRebuildSettleMs, watch, [=] {
        const bool showing = rebuildKeeperShowing(parts);
        if (roundsLeft > 0 && (showing || !shown)) {
            rebuildKeeperSettle(watch, bar, wanted, show, parts, roundsLeft - 1, !showing);
            return;
        }
        if (bar->maximum() >= wanted)
            show();
        watch->deleteLater();
    });
}

// Brings the position back as the new content lays itself out (rows added
// to a shown list show a moment later, and the content is briefly short of
// them), then shows the focused field; ends when the content is tall
// enough, with the content, on the user's first scroll, or once the new
// parts have shown and laid themselves out.
void rebuildKeeperReturn(QScrollArea *area, int wanted, QWidget *focused, const QList<QWidget *> &newParts)
{
    QWidget *content = area->widget();
    QScrollBar *bar = area->verticalScrollBar();
    if (!content || wanted <= 0)
        return;
    bar->setValue(std::min(wanted, bar->maximum()));
    for (QObject *older : content->findChildren<QObject *>(QLatin1String(kRebuildWatch), Qt::FindDirectChildrenOnly))
        delete older;
    auto *watch = new QObject(content);
    watch->setObjectName(QLatin1String(kRebuildWatch));
    area->setProperty(kRebuildWanted, wanted);
    QObject::connect(watch, &QObject::destroyed, area, [area] { area->setProperty(kRebuildWanted, QVariant()); });
    QPointer<QWidget> field(focused);
    QPointer<QScrollArea> guardArea(area);
    const std::function<void()> show = [field, guardArea] {
        if (!field || !guardArea || !guardArea->widget() || !guardArea->widget()->isAncestorOf(field))
            return;
        // A field already in full view stays where the person left it.
        QWidget *viewport = guardArea->viewport();
        const QRect shown(field->mapTo(viewport, QPoint(0, 0)), field->size());
        if (!viewport->rect().contains(shown))
            guardArea->ensureWidgetVisible(field, 0, 24);
    };
    QObject::connect(bar, &QAbstractSlider::rangeChanged, watch, [bar, wanted, show](int, int max) {
        bar->setValue(std::min(wanted, max));
        if (max >= wanted)
            show();
    });
    QObject::connect(bar, &QAbstractSlider::actionTriggered, watch, [watch] { watch->deleteLater(); });
    QList<QPointer<QWidget>> parts;
    for (QWidget *part : newParts)
        parts.append(part);
    rebuildKeeperSettle(watch, bar, wanted, show, parts, kRebuildSettleRounds, false);
}

} // namespace

RebuildKeeper::RebuildKeeper(QScrollArea *area, const QList<QWidget *> &oldParts, QWidget *stay) : _stay(stay)
{
    if (area) {
        const QVariant pending = area->property(kRebuildWanted);
        _value = pending.isValid() ? pending.toInt() : area->verticalScrollBar()->value();
    }
    const auto partOf = [&oldParts](const QWidget *widget) {
        for (int i = 0; widget && i < oldParts.size(); ++i)
            if (oldParts.at(i) && (oldParts.at(i) == widget || oldParts.at(i)->isAncestorOf(widget)))
                return i;
        return -1;
    };
    QWidget *focus = QApplication::focusWidget();
    _part = partOf(focus);
    if (_part < 0) {
        // A dialog over the page (a loading sign) holds the focus: the
        // field the dialogs give it back to is the one to keep. The host
        // knows that field; it learns the new one on restore.
        OverlayHost *host = focus ? OverlayHost::of(focus) : nullptr;
        if (!host && !oldParts.isEmpty())
            host = OverlayHost::of(oldParts.constFirst());
        if (host && host->count() > 0 && (_part = partOf(host->focusAfterDialogs())) >= 0) {
            focus = host->focusAfterDialogs();
            _host = host;
        }
    }
    if (_part < 0)
        return;
    QWidget *part = oldParts.at(_part);
    _name = focus->objectName();
    _nth = focus == part ? -1 : int(part->findChildren<QWidget *>(_name).indexOf(focus));
    if (auto *edit = qobject_cast<QLineEdit *>(focus))
        _cursor = edit->cursorPosition();
    if (_host)
        _host->replaceFocusTarget(focus, _stay);
    else if (_stay)
        _stay->setFocus(Qt::OtherFocusReason);
}

QScrollArea *RebuildKeeper::areaOf(QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    return nullptr;
}

void RebuildKeeper::restore(QScrollArea *area, const QList<QWidget *> &newParts) const
{
    QWidget *target = nullptr;
    if (_part >= 0 && _part < newParts.size() && newParts.at(_part)) {
        QWidget *part = newParts.at(_part);
        target = _nth < 0 ? part : part->findChildren<QWidget *>(_name).value(_nth);
        if (target && (_nth >= 0 && _name.isEmpty()))
            target = nullptr;
        if (target && (!target->isEnabled() || rebuildKeeperHidden(target, part)))
            target = nullptr;
    }
    // The focus comes back only from where it was parked: a click elsewhere
    // meanwhile wins. Under the dialogs, those that were to give it back to
    // `stay` give it to the new field; if they closed since, `stay` has it.
    const bool underDialogs = _host && _host->count() > 0;
    const bool parked = _part >= 0 && (underDialogs || !_stay || QApplication::focusWidget() == _stay);
    if (target && parked) {
        if (auto *edit = qobject_cast<QLineEdit *>(target); edit && _cursor >= 0)
            edit->setCursorPosition(_cursor);
        if (underDialogs)
            _host->replaceFocusTarget(_stay, target);
        else
            target->setFocus(Qt::OtherFocusReason);
    }
    if (area)
        rebuildKeeperReturn(area, _value, target && parked ? target : nullptr, newParts);
}

} // namespace vantrel
