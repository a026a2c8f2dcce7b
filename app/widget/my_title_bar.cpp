#include "widget/my_title_bar.h"

#include "iconfont/icon_font.h"
#include "platform/overlay_host.h"
#include "platform/router.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace vantrel {

namespace {

// A coloured circle with its glyph, drawn only while the row is hovered.
class CircleButton : public QAbstractButton
{
public:
    CircleButton(QColor circle, IconNames glyph, QString glyphColour, QWidget *parent)
        : QAbstractButton(parent), _circle(circle), _glyph(glyph), _glyphColour(std::move(glyphColour))
    {
        setFixedSize(12, 12);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setGlyphShown(bool shown)
    {
        _shown = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_circle);
        p.drawEllipse(rect());
        const QString colour = _shown ? _glyphColour : QStringLiteral("rgba(0,0,0,0.0)");
        p.drawPixmap(0, 0, IconFont::pixmap(_glyph, 12, colour, devicePixelRatioF()));
    }

private:
    QColor _circle;
    IconNames _glyph;
    QString _glyphColour;
    bool _shown = false;
};

} // namespace

MyTitleBar::MyTitleBar(Options options, QWidget *parent) : QWidget(parent), _options(std::move(options))
{
    setFixedHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 0, 15, 0);
    row->setSpacing(8);
    auto *close = new CircleButton(QColor::fromRgba(0xFFFF5F57), IconNames::guanbi, QStringLiteral("#88221C"), this);
    connect(close, &QAbstractButton::clicked, this, &MyTitleBar::close);
    row->addWidget(close);
    row->addStretch();
    _close = close;
    setAttribute(Qt::WA_Hover);
}

void MyTitleBar::close()
{
    if (_options.onClose) {
        _options.onClose();
        return;
    }
    if (OverlayHost *host = OverlayHost::of(this); host && host->closeDialog(this))
        return;
    if (Router *router = Router::shared(); router && router->canPop())
        router->pop();
}

void MyTitleBar::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    static_cast<CircleButton *>(_close)->setGlyphShown(true);
    QWidget::enterEvent(event);
}

void MyTitleBar::leaveEvent(QEvent *event)
{
    _hovered = false;
    static_cast<CircleButton *>(_close)->setGlyphShown(false);
    QWidget::leaveEvent(event);
}

} // namespace vantrel
