/*
 * Puts the picture half and the form side by side in _content and lays the title bar over them as
 * a separate child. The page itself has no layout: resizeEvent shows or hides both by the width
 * and places them.
 */
#include "page/login/login_page.h"

#include "widget/theme.h"
#include "page/login/login_form.h"
#include "page/login/login_left.h"
#include "platform/platform_services.h"
#include "platform/window_control.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/my_title_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

LoginPage::LoginPage(QWidget *parent) : QWidget(parent)
{
    _content = new QWidget(this);
    auto *halves = new QHBoxLayout(_content);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    _left = new LoginLeft(_content);
    halves->addWidget(_left, 1);
    auto *right = new QWidget(_content);
    right->setMinimumWidth(500);
    auto *centre = new QVBoxLayout(right);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch();
    _form = new LoginForm(right);
    centre->addWidget(_form, 0, Qt::AlignHCenter);
    centre->addStretch();
    halves->addWidget(right, 1);

    MyTitleBar::Options bar;
    bar.isDialog = false;
    // Without a window service the close button does nothing.
    bar.onClose = [] {
        if (auto *service = platform::windowControl())
            service->requestClose();
    };
    _titleBar = new MyTitleBar(bar);
    _titleBar->setFixedHeight(titleBarHeight);
    // The rest of the row drags the window.
    _bar = new MyDragToMoveArea(_titleBar, this);
    // The bar covers the top 42 pixels of the content, so it must lie above it to be seen and to
    // get the clicks.
    _bar->raise();
}

LoginPage::~LoginPage() = default;

bool LoginPage::showsContent() const
{
    return width() >= minimumShownWidth;
}

void LoginPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::pageBackground());
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool shown = showsContent();
    // At 999 wide both are hidden, at 1000 both halves just fit with their minimum of 500 each.
    _content->setVisible(shown);
    _bar->setVisible(shown);
    _content->setGeometry(rect());
    _bar->setGeometry(0, 0, width(), titleBarHeight);
}

} // namespace vantrel
