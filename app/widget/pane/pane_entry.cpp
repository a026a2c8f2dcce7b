/*
 * Draws a navigation row by hand. Building makes a button that copies what it needs from the entry
 * and the context, and each repaint draws the mark, the glyph or dot, the title and the chevron
 * from those copies. A selection change reaches the same button through showSelected, while
 * compact mode and expansion are fixed at construction and need a new build.
 */
#include "widget/pane/pane_entry.h"

#include "widget/theme.h"
#include "widget/pane/pane_hover_box.h"

#include <QPainter>

namespace vantrel {

namespace {

class EntryButton : public PaneHoverBox
{
public:
    EntryButton(const PaneEntry &entry, const PaneItemContext &context)
        : PaneHoverBox(nullptr, true), _glyph(entry.glyph()), _title(entry.title()), _group(entry.isGroup()),
          _compact(context.compact), _selected(context.selected), _expanded(context.expanded)
    {
        setFixedHeight(36);
        setText(_title);
        setToolTip(_title);
    }

    void setSelected(bool selected)
    {
        // An unchanged state needs no repaint.
        if (_selected == selected)
            return;
        _selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        PaneHoverBox::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int mid = height() / 2;
        QColor text = Theme::text();
        if (!isLit() && !_selected)
            text.setAlphaF(0.8);
        // The selected entry's mark at its start (dots mark children).
        if (_selected && !_glyph.isEmpty()) {
            // The bar is 16 high around the middle: in a row 36 high it runs from 10 to 26.
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::accent());
            p.drawRoundedRect(QRectF(3, mid - 8, 3, 16), 1.5, 1.5);
        }
        // A compact pane 56 wide with margins of 4 leaves a row of 48, so the glyph starts at (48
        // - 20) / 2 = 14, the same place as when open.
        const int iconLeft = _compact ? (width() - 20) / 2 : 14;
        if (_glyph.isEmpty()) {
            QColor dot = Theme::accent();
            if (!_selected) {
                dot = Theme::text();
                dot.setAlphaF(0.5);
            }
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            // Open, the dot covers 35 to 41, clear of the title that starts at 52.
            const qreal x = _compact ? width() / 2.0 : 38;
            p.drawEllipse(QPointF(x, mid), 3, 3);
        } else {
            p.setPen(text);
            p.setFont(PaneEntry::glyphFont());
            p.drawText(QRect(iconLeft, 0, 20, height()), Qt::AlignCenter, _glyph);
        }
        if (_compact)
            return;
        p.setPen(text);
        p.setFont(PaneEntry::titleFont());
        const int titleLeft = _glyph.isEmpty() ? 52 : 46;
        // The title is elided to the width of its own rectangle, so it ends before the 28 kept
        // free for the chevron. A row 227 wide with a glyph leaves 227 - 46 - 28 = 153 for it.
        p.drawText(QRect(titleLeft, 0, width() - titleLeft - 28, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(PaneEntry::titleFont()).elidedText(_title, Qt::ElideRight, width() - titleLeft - 28));
        if (_group) {
            // The group's chevron: down while expanded.
            QColor chevron = Theme::text();
            chevron.setAlphaF(0.6);
            p.setPen(QPen(chevron, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF c(width() - 18, mid);
            if (_expanded)
                p.drawPolyline(QPolygonF({c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)}));
            else
                p.drawPolyline(QPolygonF({c + QPointF(-2, -4), c + QPointF(2, 0), c + QPointF(-2, 4)}));
        }
    }

private:
    QString _glyph;
    QString _title;
    bool _group;
    bool _compact;
    bool _selected;
    bool _expanded;
};

} // namespace

QFont PaneEntry::titleFont()
{
    QFont font = Theme::font(Theme::navigationFontSize());
    font.setFamilies({QStringLiteral("ostrand"), Theme::fontFamily()});
    return font;
}

QFont PaneEntry::glyphFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Families are tried in order, so the theme's font serves for characters the first one lacks.
    font.setFamilies({QStringLiteral("DejaVu Sans"), Theme::fontFamily()});
    font.setPixelSize(16);
    return font;
}

bool PaneEntry::showSelected(QWidget *view, bool selected) const
{
    // The cast gives null for a null view or another kind of widget. MyPaneItem relies on the
    // resulting false to go on to its own hover box.
    auto *button = dynamic_cast<EntryButton *>(view);
    if (!button)
        return false;
    button->setSelected(selected);
    return true;
}

QWidget *PaneEntry::build(const PaneItemContext &context) const
{
    auto *button = new EntryButton(*this, context);
    button->setPress(context.press);
    return button;
}

} // namespace vantrel
