#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace vantrel {

// The highlight behind the selected tab of the settings tab bars: a pill of
// accent green at about 10 % that reaches 12 beyond the tab on each side.
class MyRadiusTabIndicator
{
public:
    struct BorderSide
    {
        QColor color = Qt::white;
        qreal width = 2;
    };

    MyRadiusTabIndicator();
    MyRadiusTabIndicator(BorderSide borderSide, QMarginsF insets);

    // Paints the pill of the selected tab whose box is `tab`.
    class BonePainter
    {
    public:
        QColor color = QColor::fromRgba(0x1900E64B);
        static QRectF pillRect(const QRectF &tab);
        void paint(QPainter &painter, const QRectF &tab) const;
    };

    BonePainter createBoxPainter() const { return {}; }
    // The 2-high strip along the bottom of the tab (inside the insets).
    QPainterPath getClipPath(const QRectF &tab) const;
    void paint(QPainter &painter, const QRectF &tab) const { createBoxPainter().paint(painter, tab); }

private:
    BorderSide _borderSide;
    QMarginsF _insets;
};

} // namespace vantrel
