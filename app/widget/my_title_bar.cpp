#include "widget/my_title_bar.h"

#include "widget/window_buttons/mac_buttons.h"
#include "widget/window_buttons/my_move_window.h"
#include "widget/window_buttons/window_actions.h"
#include "widget/window_buttons/window_buttons.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace vantrel {

MyTitleBar::MyTitleBar(Options options, QWidget *parent) : QWidget(parent), _options(std::move(options))
{
    setFixedHeight(44);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto addRest = [&] {
        if (_options.showMoveArea) {
            _moveArea = new MyMoveWindow(this);
            row->addWidget(_moveArea, 1);
        } else {
            row->addStretch(1);
        }
    };
    // The buttons run this bar's close(), so that a caller's close() and a
    // click do the same.
    auto onClose = [this] { close(); };
    if (_options.isWindowsStyle) {
        addRest();
        _windows = new WindowButtons(_options.isDialog, onClose, this);
        row->addWidget(_windows);
    } else {
        _mac = new MacButtons(_options.isDialog, onClose, this);
        row->addWidget(_mac);
        addRest();
    }
}

QWidget *MyTitleBar::closeButton() const
{
    return _mac ? static_cast<QWidget *>(_mac->closeButton()) : _windows->closeButton();
}

bool MyTitleBar::isHovered() const
{
    return _mac ? _mac->isHovered() : _windows->isAnyHovered();
}

void MyTitleBar::close()
{
    WindowActions::close(this, _options.isDialog, _options.onClose);
}

// Without a drag area the empty rest of the bar belongs to the buttons' row:
// the pointer anywhere over the bar shows the glyphs.
void MyTitleBar::enterEvent(QEnterEvent *event)
{
    if (_mac && !_moveArea)
        _mac->setHovered(true);
    QWidget::enterEvent(event);
}

void MyTitleBar::leaveEvent(QEvent *event)
{
    if (_mac && !_moveArea)
        _mac->setHovered(false);
    QWidget::leaveEvent(event);
}

} // namespace vantrel
