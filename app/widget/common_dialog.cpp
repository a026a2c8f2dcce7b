#include "widget/common_dialog.h"

#include "iconfont/icon_font.h"
#include "widget/theme.h"
#include "platform/overlay_host.h"
#include "widget/dialog_panel.h"
#include "widget/my_title_bar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

constexpr int kShadow = 16;

// The 40 x 40 cross of the top right corner: half transparent, opaque
// while hovered.
class CornerClose : public QAbstractButton
{
public:
    explicit CornerClose(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(underMouse() ? 1.0 : 0.5);
        const QPixmap pm = IconFont::pixmap(IconNames::guanbi_windowsbeifen, 13, QStringLiteral("#FFFFFF"),
                                            devicePixelRatioF());
        p.drawPixmap(QPointF((width() - 13) / 2.0, (height() - 13) / 2.0), pm);
    }
    void enterEvent(QEnterEvent *event) override
    {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }
};

// Holds the panel and paints its soft shadow in the margin around it.
class ShadowFrame : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        const QWidget *panel = findChild<DialogPanel *>(QString(), Qt::FindDirectChildrenOnly);
        if (!panel)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF r = QRectF(panel->geometry()).translated(0, 4);
        for (int i = kShadow; i > 0; i -= 2) {
            p.setBrush(QColor(0, 0, 0, 10));
            p.drawRoundedRect(r.adjusted(-i, -i, i, i), 8 + i, 8 + i);
        }
    }
};

// The title strip: rounded top corners (the panel's mask gives them) in
// its own colour, the title bar at the left and the title centred.
class TitleStrip : public QWidget
{
public:
    TitleStrip(QColor colour, QWidget *parent) : QWidget(parent), _colour(colour) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), _colour);
    }

private:
    QColor _colour;
};

} // namespace

CommonDialog::CommonDialog(QWidget *body, CommonDialogOptions options, QWidget *parent)
    : MyFloatingDialog(new ShadowFrame, false, parent), _options(std::move(options))
{
    QWidget *frame = content();
    auto *frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(kShadow, kShadow, kShadow, kShadow);
    frameColumn->setSpacing(0);

    _panel = new DialogPanel;
    _panel->setBackground(_options.backgroundColor);
    _panel->setBorder(_options.border);
    _panel->setMaximumSize(int(std::floor(_options.maxWidth)), int(std::floor(_options.maxHeight)));

    auto *column = new QVBoxLayout(_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_options.showTitleBar) {
        auto *strip = new TitleStrip(_options.titleBarColor.isValid() ? _options.titleBarColor
                                                                      : DialogPanel::defaultTitleBar(),
                                     _panel);
        strip->setFixedHeight(44);
        MyTitleBar::Options bar;
        bar.isDialog = true;
        bar.onClose = [this] { close(); };
        _titleBar = new MyTitleBar(std::move(bar), strip);
        _title = new QLabel(_options.title, strip);
        QFont font = Theme::font(15);
        font.setWeight(QFont::Medium);
        _title->setFont(font);
        _title->setAlignment(Qt::AlignCenter);
        _title->setAttribute(Qt::WA_TransparentForMouseEvents);
        _title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::text().name()));
        // Title bar and title share the strip; the title is centred over it
        // and keeps clear of the buttons on both sides, so a narrow body
        // still gets a dialog wide enough for its title.
        const int clear = _titleBar->minimumSizeHint().width();
        _title->setContentsMargins(clear, 0, clear, 0);
        auto *stack = new QGridLayout(strip);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(_titleBar, 0, 0);
        stack->addWidget(_title, 0, 0);
        column->addWidget(strip);
    }
    column->addWidget(body, _options.expandBody ? 1 : 0);
    if (!_options.expandBody)
        column->addStretch(0);
    frameColumn->addWidget(_panel, _options.expandBody ? 1 : 0);
    if (_options.below)
        frameColumn->addWidget(_options.below);
    if (_options.expandBody)
        _panel->setMinimumHeight(int(_options.maxHeight));

    // A frame has one close control: with the title strip, its close
    // button is that control and no corner cross is added.
    if (_options.showCloseButton && !_options.showTitleBar) {
        auto *cross = new CornerClose(_panel);
        connect(cross, &QAbstractButton::clicked, this, [this] { close(); });
        _cornerClose = cross;
        cross->raise();
        // Kept in the corner as the panel changes size.
        struct Follow : QObject
        {
            Follow(QWidget *panel, QWidget *cross) : QObject(cross), panel(panel), cross(cross)
            {
                panel->installEventFilter(this);
            }
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
                    cross->move(panel->width() - cross->width(), 0);
                    cross->raise();
                }
                return false;
            }
            QWidget *panel;
            QWidget *cross;
        };
        new Follow(_panel, cross);
    }
}

QString CommonDialog::title() const { return _title ? _title->text() : QString(); }

void CommonDialog::close()
{
    if (_options.onClose) {
        _options.onClose();
        return;
    }
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this);
}

} // namespace vantrel
