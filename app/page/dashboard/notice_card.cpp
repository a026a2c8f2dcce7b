/*
 * Shows one notice with a title cut to a line and a text that folds to a few lines. _updateContent
 * is the single place that computes the cut, the fold and the toggle; it runs at construction,
 * when the fold state changes, and when the title or text label is resized, which the event filter
 * watches. The close button lies outside the layout and is placed by resizeEvent. Closing only
 * runs the caller's callback, so removing the card is up to the caller.
 */
#include "page/dashboard/notice_card.h"

#include "iconfont/icon_font.h"
#include "widget/theme.h"
#include "widget/dashboard_views.h"
#include "widget/pressable_card.h"
#include "platform/platform_services.h"
#include "platform/url_opener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace vantrel {

// A notice without an address gives false before the address is read, so a true result also means
// that notice.url can be dereferenced.
bool NoticeCard::opensUrl(const Notice &notice)
{
    return notice.url && UrlOpener::isOpenable(QUrl(*notice.url));
}

NoticeCard::NoticeCard(const Notice &notice, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), _notice(notice)
{
    setMinimumWidth(235);
    PressableCard::Options options;
    options.background = QColor(0x2A, 0x2A, 0x2E);
    options.hoverBackground = QColor(0x36, 0x36, 0x3B);
    options.radius = 10;
    if (opensUrl(notice)) {
        // Set only for an address that can be opened; otherwise the card has no press action. The
        // address is copied, and the opener is looked up at the click and may be null.
        options.onPressed = [url = *notice.url] {
            UrlOpener *opener = platform::urlOpener();
            if (opener)
                opener->openUrl(QUrl(url));
        };
    }
    // Each part is made in its place: a widget with a style sheet of its own
    // is styled again, with all it holds, on each move to another parent.
    _card = new PressableCard(options, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_card);

    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    column->addLayout(head);
    head->setSpacing(6);
    head->addWidget(new IconFont(IconNames::kouhao, 14, Theme::accent().name(), _card));
    auto *title = _title = new QLabel(_card);
    title->setObjectName(QStringLiteral("noticeTitle"));
    Theme::styleLabel(title, 12, Theme::text(), true);
    title->setText(notice.title);
    title->setMinimumWidth(10);
    // The layout must not follow the title's text: _updateContent rewrites that text from the
    // label's width, so a width hint taken from it would feed back into the layout.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(title, 1);
    head->addSpacing(24); // room for the close button

    _content = new QLabel(notice.content, _card);
    _content->setWordWrap(true);
    Theme::styleLabel(_content, 12, Theme::secondaryText());
    // Clicks on the text pass through to the card beneath, so they open the address too.
    _content->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_content);
    _toggle = new QLabel(_card);
    _toggle->setObjectName(QStringLiteral("noticeToggle"));
    _toggle->setCursor(Qt::PointingHandCursor);
    _toggle->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::accent().name()));
    column->addWidget(_toggle, 0, Qt::AlignRight);
    connect(_toggle, &QLabel::linkActivated, this, [this] { setExpanded(!_expanded); });

    // A child of this widget and not of _card, so it floats over the card and its clicks do not
    // reach the card's press action.
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("noticeClose"));
    close->setFixedSize(20, 20);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; %1 %2 } QPushButton:hover { %3 }")
                             .arg(Theme::textStyle(Theme::text(), 10), Theme::fillStyle(Theme::cardBackground(), 10),
                                  Theme::fillStyle(QColor(0x4A4A50))));
    connect(close, &QPushButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    _close = close;
    // The title's cut and the fold of the text follow their own widths,
    // which the card's layout sets after the card itself was resized.
    title->installEventFilter(this);
    _content->installEventFilter(this);
    // The labels have not been laid out yet, so this first result is provisional; their resize
    // events bring the right one.
    _updateContent();
}

void NoticeCard::setExpanded(bool expanded)
{
    _expanded = expanded;
    _updateContent();
}

// Starts from the stored title, not the label's text, so a wider card regains letters cut earlier.
// The lower limits of 10 and 50 keep the measuring sane before the labels have a real width.
void NoticeCard::_updateContent()
{
    // The title is cut to one line with an ellipsis.
    _title->setText(_title->fontMetrics().elidedText(_notice.title, Qt::ElideRight, qMax(10, _title->width())));
    const int line = _content->fontMetrics().lineSpacing();
    const int width = qMax(50, _content->width());
    const int full = _content->heightForWidth(width);
    // Two pixels of slack: with a line spacing of 16 the limit is 66, so four lines (64) get no
    // toggle and five (80) do.
    const bool longer = full > line * kCollapsedLines + 2;
    _content->setMaximumHeight(_expanded || !longer ? QWIDGETSIZE_MAX : line * kCollapsedLines);
    _toggle->setVisible(longer);
    _toggle->setText(DashboardViews::link(_expanded ? QStringLiteral("收起") : QStringLiteral("展开")));
}

void NoticeCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button's left edge ends up 32 pixels from the right border, while the title stops at
    // least 39 before it (margin 15 plus spacing 24), so they do not meet.
    _close->move(width() - 12 - _close->width(), 12);
    _close->raise();
}

// The label already has its new size when its resize event passes here. The event is then handed
// on, so the label still handles it.
bool NoticeCard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == _title || watched == _content))
        _updateContent();
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrel
