/*
 * Builds a failure line, a reason and a retry button, set out in a row or a column. The reason
 * stays hidden until setStatus brings a message. For a failed read, tell joins the steps: it
 * raises the error bar, updates the reason and decides whether the view is on show.
 */
#include "widget/read_failed_view.h"

#include "widget/theme.h"
#include "widget/view_util.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vantrel {

ReadFailedView::ReadFailedView(std::function<void()> retry, QWidget *parent, bool compact)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("readFailedView"));
    _text = new QLabel(QStringLiteral("加载失败"), this);
    _text->setObjectName(QStringLiteral("readFailedText"));
    _text->setAlignment(Qt::AlignCenter);
    _text->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                             .arg(Theme::text().name())
                             .arg(compact ? 14 : 16));
    _reason = new QLabel(this);
    _reason->setObjectName(QStringLiteral("readFailedReason"));
    _reason->setAlignment(Qt::AlignCenter);
    // The compact row keeps the reason on one line; only the column lets it wrap.
    _reason->setWordWrap(!compact);
    _reason->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(Theme::secondaryText().name()));
    _reason->hide();
    auto *again = new QPushButton(QStringLiteral("重新加载"), this);
    again->setObjectName(QStringLiteral("readFailedRetry"));
    again->setCursor(Qt::PointingHandCursor);
    // A click does not take the focus: the view hides once the read answers,
    // and the focus it held would pass to the next control of the screen (a
    // table's first cell shown as chosen).
    again->setFocusPolicy(Qt::TabFocus);
    again->setFixedHeight(compact ? 28 : 34);
    again->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 4px;"
                                        " padding: 0 16px; font-size: 14px; }"
                                        "QPushButton:hover { background: rgba(0,230,75,0.16); }")
                             .arg(Theme::accent().name(), Theme::surfaceRaised().name()));
    // The button keeps the retry for its whole life, and an empty one makes the click do nothing.
    // The click does not hide the view: that is left to the owner.
    connect(again, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });

    if (compact) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(10);
        row->addStretch(1);
        row->addWidget(_text);
        row->addWidget(_reason);
        row->addWidget(again);
        row->addStretch(1);
        return;
    }
    auto *column = new QVBoxLayout(this);
    column->setSpacing(8);
    // One part of the spare height goes above and two below, so the block sits higher than the
    // middle: of 300 spare pixels, 100 are above.
    column->addStretch(1);
    column->addWidget(_text);
    column->addWidget(_reason);
    column->addSpacing(10);
    column->addWidget(again, 0, Qt::AlignHCenter);
    column->addStretch(2);
}

void ReadFailedView::setText(const QString &text)
{
    _text->setText(text);
}

QString ReadFailedView::text() const
{
    return _text->text();
}

void ReadFailedView::setStatus(const CallStatus &status)
{
    _reason->setText(status.message);
    // An empty message hides the label, so the reason of an earlier failure does not linger.
    _reason->setVisible(!status.message.isEmpty());
}

QString ReadFailedView::reason() const
{
    return _reason->text();
}

// Static, so a pane that keeps its old content can report a failure without having this view.
void ReadFailedView::showErrorBar(const CallStatus &status)
{
    ViewUtil::showGlobalInfoBar(QStringLiteral("失败："), status.message, InfoBarSeverity::error);
}

void ReadFailedView::tell(const CallStatus &status, bool nothingShown)
{
    showErrorBar(status);
    setStatus(status);
    // With content on show this also hides a view left from an earlier failure; the bar then tells
    // alone.
    setVisible(nothingShown);
}

} // namespace vantrel
