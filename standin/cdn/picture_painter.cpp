/*
 * Paints the generated pictures with QPainter, without any image files. The hash of the spec's
 * variant text chooses colours, positions and scene, so the same text gives the same choices in
 * every run. paint prepares the canvas and paintKind fills it by kind, combining the small scene
 * helpers below. The helpers share one painter and leave their pen and brush behind, so each sets
 * what it needs before it draws.
 */
#include "cdn/picture_painter.h"

#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <iterator>

namespace vantrel::standin {

namespace {

// Three related colours from one hue.
struct Palette
{
    QColor deep;
    QColor light;
    QColor accent;
};

// Light lies 35 degrees from the base hue and accent opposite it: a hash of 400 gives hue 40 for
// deep, 75 for light and 220 for accent. The modulo keeps the sums within the colour circle.
Palette paletteOf(quint32 hash)
{
    const int hue = int(hash % 360);
    return {QColor::fromHsv(hue, 150, 90), QColor::fromHsv((hue + 35) % 360, 90, 235),
            QColor::fromHsv((hue + 180) % 360, 170, 230)};
}

// The caption of a key: its file name without the pixel size and suffix.
QString captionOf(const QString &variant)
{
    QString name = QFileInfo(variant).completeBaseName();
    // The search starts at 1 so that a leading dash cannot leave an empty caption. Only names over
    // 18 characters are cut, at their first dash: "getting-started-1280x720" becomes "getting",
    // while "intro-640x360" stays whole.
    const qsizetype dash = name.indexOf(QLatin1Char('-'), 1);
    if (name.size() > 18 && dash > 0)
        name.truncate(dash);
    return name.isEmpty() ? QStringLiteral("Vantrel") : name;
}

// Draws the text twice, first as a dark translucent shadow and then in its colour on top. The
// shadow's offset grows with the text: 28 pixels give an offset of 3.
void caption(QPainter &p, const QRectF &box, const QString &text, qreal pixelSize, Qt::Alignment align,
             QColor colour = Qt::white)
{
    QFont font;
    // The floor of 6 keeps the font size positive and drawable on very small pictures.
    font.setPixelSize(qMax(6, int(pixelSize)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(box.translated(pixelSize / 14 + 1, pixelSize / 14 + 1), int(align), text);
    p.setPen(colour);
    p.drawText(box, int(align), text);
}

void verticalGradient(QPainter &p, const QRectF &r, QColor top, QColor bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// Draws three ridges from back to front, each lower and darker than the one before: their base
// lines are at 55, 68 and 81 percent of the height. Only the width and height of the rectangle are
// used, so it has to start at the origin, as the one from paintKind does.
void hills(QPainter &p, const QRectF &r, const Palette &c, quint32 hash)
{
    const qreal w = r.width(), h = r.height();
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath path(QPointF(0, h));
        const qreal base = h * (0.55 + 0.13 * layer);
        // Each layer reads the hash at another shift, so the ridges differ; the result is 3 to 5
        // sections.
        const int peaks = 3 + int((hash >> (layer * 3)) % 3);
        for (int i = 0; i <= peaks; ++i) {
            const qreal x = w * i / peaks;
            const qreal rise = h * (0.08 + 0.05 * ((hash >> (i + layer)) % 4));
            // Odd points rise fully and even ones by a third, which makes the zigzag of peaks and
            // valleys. The rise is 8 to 23 percent of the height.
            path.lineTo(x, base - (i % 2 ? rise : rise / 3));
        }
        path.lineTo(w, h);
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c.deep.darker(100 + 40 * layer));
        p.drawPath(path);
    }
}

void landscape(QPainter &p, const QRectF &r, const Palette &c, quint32 hash)
{
    verticalGradient(p, r, c.light, c.accent.lighter(130));
    const qreal unit = qMin(r.width(), r.height());
    QRadialGradient sun(QPointF(r.width() * 0.7, r.height() * 0.3), unit * 0.18);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(0.6, QColor(255, 220, 150, 220));
    // The outer colour is fully transparent at the radius of the ellipse, so the glow ends without
    // a visible rim.
    sun.setColorAt(1, QColor(255, 220, 150, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(sun.center(), unit * 0.18, unit * 0.18);
    // The hills come last so that they cover the sun where the two meet.
    hills(p, r, c, hash);
}

// Works from the rectangle's own centre and edges, so unlike the scenes it can be drawn off the
// origin, as the Document card does. In a 200x200 picture the head is centred at (100, 84), and
// the body's centre lies at y = 224, below the edge, so that only its shoulders show from y = 134
// down.
void figure(QPainter &p, const QRectF &r, QColor skin, QColor cloth)
{
    const qreal unit = qMin(r.width(), r.height());
    const QPointF centre(r.center().x(), r.top() + r.height() * 0.42);
    p.setPen(Qt::NoPen);
    p.setBrush(cloth);
    p.drawEllipse(QPointF(centre.x(), r.bottom() + unit * 0.12), unit * 0.42, unit * 0.45);
    p.setBrush(skin);
    p.drawEllipse(centre, unit * 0.19, unit * 0.23);
}

void portrait(QPainter &p, const QRectF &r, const Palette &c, quint32 hash)
{
    QRadialGradient back(r.center(), qMax(r.width(), r.height()) * 0.75);
    back.setColorAt(0, c.light);
    back.setColorAt(1, c.deep);
    p.fillRect(r, back);
    const qreal unit = qMin(r.width(), r.height());
    for (int i = 0; i < 9; ++i) {
        // The unsigned product wraps around, which is defined and wanted here: it spreads one hash
        // into a different number for each disc. Alpha, radius and position are all taken from
        // that number.
        const quint32 h = hash * 2654435761u + quint32(i) * 40503u;
        QColor bokeh = c.accent.lighter(120);
        bokeh.setAlpha(50 + int(h % 60));
        p.setBrush(bokeh);
        p.setPen(Qt::NoPen);
        const qreal radius = unit * (0.04 + 0.02 * (h % 4));
        // Discs are centred in the upper 60 percent of the height; the figure is painted
        // afterwards and covers those behind it.
        p.drawEllipse(QPointF(r.width() * ((h >> 4) % 100) / 100.0, r.height() * ((h >> 12) % 60) / 100.0), radius,
                      radius);
    }
    figure(p, r, QColor(0xF1, 0xC2, 0xA0), c.deep.darker(130));
}

// The hash is unnamed because the arrangement is fixed and only the palette varies; the parameter
// stays so that the function fits the Scene pointer type.
void stillLife(QPainter &p, const QRectF &r, const Palette &c, quint32)
{
    verticalGradient(p, QRectF(r.left(), r.top(), r.width(), r.height() * 0.68), c.light, c.light.darker(120));
    // The table begins at 68 percent of the height, exactly where the wall above ends. Both parts
    // must change together or a gap or overlap appears.
    verticalGradient(p, QRectF(r.left(), r.height() * 0.68, r.width(), r.height() * 0.32), c.deep.lighter(140),
                     c.deep);
    const qreal unit = qMin(r.width(), r.height());
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawRoundedRect(QRectF(r.width() * 0.18, r.height() * 0.42, unit * 0.3, unit * 0.34), unit * 0.02, unit * 0.02);
    // The focal point sits up and to the left of the centre, which puts the highlight there and
    // makes the disc look round.
    QRadialGradient ball(QPointF(r.width() * 0.62, r.height() * 0.52), unit * 0.2, QPointF(r.width() * 0.57, r.height() * 0.46));
    ball.setColorAt(0, Qt::white);
    ball.setColorAt(1, c.deep.lighter(160));
    p.setBrush(ball);
    p.drawEllipse(ball.center(), unit * 0.2, unit * 0.2);
}

void shapes(QPainter &p, const QRectF &r, const Palette &c, quint32 hash)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, c.accent);
    g.setColorAt(1, c.deep);
    p.fillRect(r, g);
    const qreal unit = qMin(r.width(), r.height());
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // Each shape gets its own number from the hash. Its remainders give an alpha of 40 to 89,
        // a size of 15 to 45 percent of the shorter edge, and a rectangle when it divides by 3,
        // otherwise a circle.
        const quint32 h = hash * 2246822519u + quint32(i) * 3266489917u;
        QColor shade = i % 2 ? c.light : QColor(255, 255, 255);
        shade.setAlpha(40 + int(h % 50));
        p.setBrush(shade);
        const QPointF at(r.width() * ((h >> 3) % 100) / 100.0, r.height() * ((h >> 11) % 100) / 100.0);
        const qreal size = unit * (0.15 + 0.1 * (h % 4));
        if (h % 3 == 0)
            p.drawRect(QRectF(at, QSizeF(size, size * 0.7)));
        else
            p.drawEllipse(at, size / 2, size / 2);
    }
}

void paintKind(QPainter &p, const PictureSpec &spec, quint32 hash)
{
    // The rectangle starts at the origin; the scene helpers rely on this.
    const QRectF r(QPointF(0, 0), QSizeF(spec.size));
    const Palette c = paletteOf(hash);
    const qreal unit = qMin(r.width(), r.height());
    switch (spec.kind) {
    case PictureKind::Login:
        landscape(p, r, c, hash);
        break;
    case PictureKind::Avatar: {
        QRadialGradient back(r.center(), unit * 0.7);
        back.setColorAt(0, c.light);
        back.setColorAt(1, c.accent.darker(120));
        p.fillRect(r, back);
        figure(p, r, QColor(0xF6, 0xE7, 0xDC), c.deep);
        break;
    }
    case PictureKind::Cover:
        // No caption: cards show covers cut to their own shape, which would
        // cut a caption too.
        shapes(p, r, c, hash);
        break;
    case PictureKind::Notice:
        shapes(p, r, c, hash);
        caption(p, r, QStringLiteral("NEWS"), unit * 0.3, Qt::AlignCenter);
        break;
    case PictureKind::Tutorial: {
        shapes(p, r, c, hash);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawEllipse(r.center(), unit * 0.16, unit * 0.16);
        p.setBrush(Qt::white);
        const QPointF m = r.center();
        const qreal s = unit * 0.07;
        QPolygonF play;
        // The triangle reaches further right than left of the centre, so that it looks centred in
        // the round button.
        play << m + QPointF(-s * 0.7, -s) << m + QPointF(-s * 0.7, s) << m + QPointF(s, 0);
        p.drawPolygon(play);
        caption(p, r.adjusted(unit * 0.05, 0, 0, -unit * 0.04), captionOf(spec.variant), unit * 0.09,
                Qt::AlignLeft | Qt::AlignBottom);
        break;
    }
    case PictureKind::Photo: {
        using Scene = void (*)(QPainter &, const QRectF &, const Palette &, quint32);
        static constexpr Scene scenes[] = {landscape, portrait, stillLife};
        // The index comes from the hash: 5120 shifted by 9 is 10, and 10 % 3 is 1, the portrait.
        // Adding or reordering scenes changes which one an existing key shows.
        scenes[(hash >> 9) % std::size(scenes)](p, r, c, hash);
        break;
    }
    case PictureKind::Document: {
        p.fillRect(r, QColor(0x30, 0x34, 0x3A));
        const QRectF card = r.adjusted(unit * 0.06, unit * 0.06, -unit * 0.06, -unit * 0.06);
        p.setPen(QPen(c.accent, unit * 0.01));
        p.setBrush(QColor(0xF4, 0xF1, 0xEA));
        p.drawRoundedRect(card, unit * 0.04, unit * 0.04);
        // The photo starts 30 percent of the card's width from its right edge and is 22 percent
        // wide, leaving 8 percent as margin.
        const QRectF photo(card.right() - card.width() * 0.3, card.top() + card.height() * 0.22, card.width() * 0.22,
                           card.height() * 0.6);
        p.fillRect(photo, c.light);
        figure(p, photo, QColor(0xF6, 0xE7, 0xDC), c.deep);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        // The bars stand a quarter of the photo's height apart, starting level with its top; the
        // last is shorter, like the end of a paragraph.
        for (int line = 0; line < 4; ++line)
            p.drawRoundedRect(QRectF(card.left() + card.width() * 0.06, photo.top() + line * photo.height() * 0.25,
                                     card.width() * (line == 3 ? 0.35 : 0.5), unit * 0.04),
                              unit * 0.02, unit * 0.02);
        caption(p, card.adjusted(card.width() * 0.06, card.height() * 0.04, 0, 0), QStringLiteral("示例"), unit * 0.1,
                Qt::AlignLeft | Qt::AlignTop, QColor(0x33, 0x33, 0x33));
        break;
    }
    case PictureKind::Watermark:
        // Source mode writes the transparent pixels themselves, where normal blending of a
        // transparent colour would change nothing. The mode has to go back to SourceOver before
        // the caption, so that its soft edges and shadow blend.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(r, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        caption(p, r, QStringLiteral("Vantrel"), unit * 0.45, Qt::AlignCenter, QColor(255, 255, 255, 200));
        break;
    }
}

} // namespace

// The result depends on the text alone, unlike qHash, whose seed can differ between processes.
// Changing it would repaint every key differently, while pictures already stored keep their old
// look. An empty text gives the starting value.
quint32 PicturePainter::stableHash(const QString &text)
{
    // FNV-1a over the UTF-8 bytes.
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        // The cast matters where char is signed: a byte over 127 would otherwise be sign-extended
        // and change the upper bits as well.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

QImage PicturePainter::paint(const PictureSpec &spec)
{
    // A null image tells the caller that there is nothing to encode.
    if (spec.size.isEmpty())
        return {};
    const bool transparent = spec.kind == PictureKind::Watermark;
    // Only the watermark gets an alpha channel; the other kinds are opaque.
    QImage image(spec.size, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the canvas is filled before anything is blended onto
    // it.
    image.fill(transparent ? Qt::transparent : Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintKind(painter, spec, stableHash(spec.variant));
    return image;
}

} // namespace vantrel::standin
