/*
 * Lets the user pick how many uploads run at once and keeps the choice in the shared key-value
 * store. The store is read again whenever the widget is shown, and a pick is written straight
 * away. Both paths set _current and then call _redraw, which swaps the drop-down for a new one.
 */
#include "page/setting/upload_setting.h"

#include "widget/theme.h"
#include "platform/key_value_store.h"
#include "platform/stored_settings.h"
#include "widget/my_drop_down_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

// The default stands in until the first show event reads the store.
UploadSetting::UploadSetting(QWidget *parent) : QWidget(parent), _current(StoredSettings::uploadsAtOnce().fallback())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(16);
    _row = new QHBoxLayout;
    _row->setSpacing(16);
    _row->addWidget(Theme::label(QStringLiteral("同时上传任务数"), 14, Theme::text()));
    // The drop-down sits in a framed field, like an input.
    auto *field = new QWidget;
    field->setObjectName(QStringLiteral("numberField"));
    field->setAttribute(Qt::WA_StyledBackground);
    field->setStyleSheet(QStringLiteral("#numberField { border: 1px solid %1; %2 }")
                             .arg(Theme::css(Theme::whiteAt(0.16)), Theme::fillStyle(Theme::whiteAt(0.03), 4)));
    _field = new QHBoxLayout(field);
    _field->setContentsMargins(12, 6, 10, 6);
    _row->addWidget(field);
    _row->addStretch(1);
    column->addLayout(_row);
    column->addWidget(Theme::label(QStringLiteral("同时上传任务数越大，对电脑的性能要求越高"), 12, Theme::secondaryText()));
    column->addStretch(1);
    _redraw();
}

void UploadSetting::initCurrent()
{
    _current = StoredSettings::uploadsAtOnce().value(KeyValueStore::shared());
    _redraw();
}

void UploadSetting::setCurrent(std::optional<int> number)
{
    const NumberSetting &setting = StoredSettings::uploadsAtOnce();
    // The number shown is the one store returns, not the one asked for, so the display follows the
    // setting's own answer.
    _current = setting.store(KeyValueStore::shared(), number.value_or(setting.fallback()));
    _redraw();
}

// Reading on each show picks up a number that was changed elsewhere while this tab was hidden.
void UploadSetting::showEvent(QShowEvent *event)
{
    initCurrent();
    QWidget::showEvent(event);
}

void UploadSetting::_redraw()
{
    // The menu marks the current number, so it is made anew with it.
    QList<MenuFlyoutItem> items;
    const NumberSetting &setting = StoredSettings::uploadsAtOnce();
    for (int n = setting.low(); n <= setting.high(); ++n) {
        // Choosing an entry calls setCurrent, which comes back to _redraw and replaces the chooser
        // this entry belongs to.
        MenuFlyoutItem item = MenuFlyoutItem::entry(QString::number(n), [this, n] { setCurrent(n); });
        item.selected = n == _current;
        items.append(item);
    }
    auto *title = Theme::label(QString::number(_current), 14, Theme::text());
    title->setMinimumWidth(60);
    auto *chooser = new MyDropDownButton(title, items);
    if (_chooser) {
        // replaceWidget puts the new chooser in the old one's place and returns the old layout
        // item, which the caller must delete. The widget itself is not deleted with it. Since the
        // call may come from that widget's own menu, it is hidden now and deleted later from the
        // event loop.
        delete _field->replaceWidget(_chooser, chooser);
        _chooser->hide();
        _chooser->deleteLater();
    } else {
        _field->addWidget(chooser);
    }
    _chooser = chooser;
}

} // namespace vantrel
