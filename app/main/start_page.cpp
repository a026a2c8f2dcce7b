/*
 * Builds a centred title with a progress line below it, whose text the caller can replace through
 * setProgressText() as the start goes on.
 */
#include "main/start_page.h"

#include "main/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

StartPage::StartPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("startPage"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Theme::pageBackground());
    setPalette(p);

    auto *title = new QLabel(QStringLiteral("Vantrel"), this);
    title->setObjectName(QStringLiteral("startTitle"));
    title->setFont(Theme::font(40));
    title->setAlignment(Qt::AlignCenter);
    // Starts from the label's own palette so that only the text colour changes.
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, Theme::accent());
    title->setPalette(tp);

    _progress = new QLabel(QStringLiteral("正在启动，请稍候…"), this);
    _progress->setObjectName(QStringLiteral("startProgress"));
    _progress->setFont(Theme::font(16));
    _progress->setAlignment(Qt::AlignCenter);
    QPalette pp = _progress->palette();
    pp.setColor(QPalette::WindowText, Theme::secondaryText());
    _progress->setPalette(pp);

    auto *layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which keeps both labels
    // vertically centred with 16 pixels of extra space between them.
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addSpacing(16);
    layout->addWidget(_progress);
    layout->addStretch(1);
}

void StartPage::setProgressText(const QString &text) { _progress->setText(text); }

QString StartPage::progressText() const { return _progress->text(); }

} // namespace vantrel
