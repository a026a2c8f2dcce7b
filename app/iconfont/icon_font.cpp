/*
 * Draws named SVG icons in a chosen colour, as a widget, a pixmap or a QIcon. The drawing calls
 * end in renderedPixmap, which takes the icon's template from the resources, lets tintedSvg
 * rewrite the paint of its path elements as text, and renders the result into a cached pixmap. An
 * empty tint stands for the icon's own colours throughout. The templates and pixmaps are kept in
 * function statics without a lock, so the drawing calls belong on one thread.
 */
#include "iconfont/icon_font.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <array>
#include <cmath>

namespace vantrel {

namespace {

// A name's position is its IconNames value: nameOf indexes with it and getIconNames casts it back,
// so the order must stay that of the enum.
constexpr std::array<const char *, 39> kIconNames = {
    "guanbi", "zuixiaohua", "zuidahua", "huisuo", "guanbi_windowsbeifen", "zuixiaohua_windowsbeifen",
    "zuidahua_windows_2", "zuidahua_windowsbeifen", "cebianlan_tianchong", "cebianlan_xianxing", "ostrand_1",
    "kouhao", "kefu", "huojian", "icon_6", "zuopin", "xianshiqi", "fenpian_tool", "yasuo_tool", "shuiyin_1",
    "function_tool", "zhaopianzhengli", "baocunkuaizhao", "sousuo", "sousuofangda", "sousuobianxiao",
    "icon_question", "bianjisekuai", "lightningbshandian", "luanxu", "xuanzeduozhang", "zhaopian",
    "dakaiwenjianjia", "xiangmuwenjianjiabeifen", "xiangji", "dianhua", "location", "zhifubao", "weixin",
};

QByteArray templateOf(IconNames name)
{
    static QHash<int, QByteArray> templates;
    const int key = int(name);
    auto it = templates.constFind(key);
    if (it != templates.constEnd())
        return *it;
    QFile file(QStringLiteral(":/iconfont/icons/%1.svg").arg(IconFont::nameOf(name)));
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    // A file that did not open is remembered as empty text too, so it is not tried again.
    templates.insert(key, text);
    return text;
}

// "rgb(r,g,b)" and "rgba(r,g,b,a)" (a from 0 to 1), which the SVG renderer
// does not read in a fill, as a colour; nothing for any other text.
std::optional<QColor> parseFunctionalColour(const QString &text)
{
    // The fourth group, the alpha, is optional under either name; percentages do not match.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*rgba?\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*(?:,\s*([0-9]*\.?[0-9]+)\s*)?\)\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Three digits can exceed the range, so "rgb(300,0,0)" is held to a red of 255.
    QColor colour(qBound(0, m.captured(1).toInt(), 255), qBound(0, m.captured(2).toInt(), 255),
                  qBound(0, m.captured(3).toInt(), 255));
    if (m.capturedLength(4) > 0)
        colour.setAlphaF(float(qBound(0.0, m.captured(4).toDouble(), 1.0)));
    return colour;
}

} // namespace

IconFont::IconFont(IconNames name, qreal size, const QString &color, QWidget *parent)
    : QWidget(parent), _name(getIconNames(name)), _size(size), _color(color)
{
    // Rounded up so that a fractional size is not cut off: 18.5 gives a side of 19.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    // Clicks and hovering go to the widget underneath, such as a button that carries the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconFont::setColor(const QString &color)
{
    if (color == _color)
        return;
    _color = color;
    update();
}

void IconFont::setOpacity(qreal opacity)
{
    // Applied in paintEvent and no part of the pixmap's key, so a fade reuses one cached pixmap.
    _opacity = opacity;
    update();
}

QSize IconFont::sizeHint() const
{
    const int side = int(std::ceil(_size));
    return {side, side};
}

std::optional<IconNames> IconFont::getIconNames(const QString &value)
{
    for (std::size_t i = 0; i < kIconNames.size(); ++i) {
        if (value == QLatin1String(kIconNames[i]))
            return IconNames(i);
    }
    return std::nullopt;
}

QString IconFont::nameOf(IconNames name)
{
    // A negative value becomes a huge index here, so the one comparison refuses it as well.
    const auto index = std::size_t(name);
    return index < kIconNames.size() ? QString::fromLatin1(kIconNames[index]) : QString();
}

QString IconFont::getColor(const QString &color, const QString &ownColor)
{
    return color.isEmpty() ? ownColor : color;
}

// For these icons svgFor and pixmap drop the asked colour; flatIcon does not ask here and tints
// them as well.
bool IconFont::showsOwnColours(IconNames name)
{
    switch (name) {
    case IconNames::ostrand_1:
    case IconNames::kouhao:
    case IconNames::luanxu:
    case IconNames::xuanzeduozhang:
    case IconNames::zhaopian:
    case IconNames::dakaiwenjianjia:
    case IconNames::xiangmuwenjianjiabeifen:
    case IconNames::zhifubao:
    case IconNames::weixin:
        return true;
    default:
        return false;
    }
}

namespace {

// Where ` name="…"` stands in the element (a white space, the name, "=" and a
// quoted value): from the space to past the closing quote, and the value.
// Read by hand: a pattern made for each look-up cost more than the drawing.
struct AttributeAt
{
    qsizetype start = 0;
    qsizetype end = 0;
    // A view into the searched element, valid only until that element is changed.
    QStringView value;
};

bool isAsciiSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// In <path fill="#fff"> the name is found at 6 and the opening quote at 11, so start is 5, end is
// 17 and the value is the four characters between the quotes.
std::optional<AttributeAt> findAttribute(QStringView element, QStringView name)
{
    // Starts at 1 because the character before each hit is looked at.
    for (qsizetype at = element.indexOf(name, 1); at > 0; at = element.indexOf(name, at + 1)) {
        const qsizetype quote = at + name.size() + 1;
        // The space before keeps "fill" from matching inside "data-fill", and the "=" right after
        // it keeps it from matching "fill-opacity".
        if (!isAsciiSpace(element.at(at - 1)) || !element.mid(at + name.size()).startsWith(u"=\""))
            continue;
        const qsizetype close = element.indexOf(u'"', quote + 1);
        if (close < 0)
            return std::nullopt;
        return AttributeAt{at - 1, close + 1, element.mid(quote + 1, close - quote - 1)};
    }
    return std::nullopt;
}

// The element with the attribute set to the value: replaced where it is,
// else added after the element's name.
void setAttribute(QString &element, const QString &name, const QString &value)
{
    // The value goes in as it stands, so the caller escapes it.
    const QString attribute = QStringLiteral(" %1=\"%2\"").arg(name, value);
    if (const auto found = findAttribute(element, name))
        element.replace(found->start, found->end - found->start, attribute);
    else
        element.insert(5, attribute);
}

std::optional<QString> attributeOf(const QString &element, const QString &name)
{
    // The value is copied out, so it outlives later edits of the element.
    const auto found = findAttribute(element, name);
    return found ? std::optional<QString>(found->value.toString()) : std::nullopt;
}

// Paints one part of a path (its "fill" or its "stroke") in the colour: an
// alpha in the colour joins the part's own opacity, which draws the same
// as an rgba() paint.
void paintPart(QString &element, const QString &part, const QString &colour)
{
    QString value = colour;
    double extraAlpha = 1.0;
    if (const auto functional = parseFunctionalColour(value)) {
        value = functional->name(QColor::HexRgb);
        extraAlpha = functional->alphaF();
    } else if (value.size() == 9 && value.startsWith(QLatin1Char('#'))) {
        // "#AARRGGBB", which an SVG paint does not read (it draws black).
        const QColor argb = QColor::fromString(value);
        // Text that is no valid colour stays as written, with no extra alpha. "#80FF0000" becomes
        // "#ff0000" with an alpha of 128/255, about 0.5.
        if (argb.isValid()) {
            value = argb.name(QColor::HexRgb);
            extraAlpha = argb.alphaF();
        }
    }
    // The colour can be a caller's text, and a quote in it would end the attribute early.
    setAttribute(element, part, value.toHtmlEscaped());
    if (extraAlpha < 1.0) {
        const QString opacity = part + QStringLiteral("-opacity");
        // A part without an opacity counts as 1. An own opacity of 0.5 under a colour of alpha 0.5
        // gives about 0.25; an opaque colour leaves the attribute untouched.
        const double own = attributeOf(element, opacity).value_or(QStringLiteral("1")).toDouble();
        setAttribute(element, opacity, QString::number(own * extraAlpha, 'g', 6));
    }
}

} // namespace

QByteArray IconFont::svgFor(IconNames name, const QString &color)
{
    // An icon in its own colours is drawn as it is, whatever colour is asked.
    return tintedSvg(name, showsOwnColours(name) ? QString() : color);
}

QByteArray IconFont::tintedSvg(IconNames name, const QString &tint)
{
    const QString svg = QString::fromUtf8(templateOf(name));
    // Only path elements are recoloured; other shapes keep the paint the template gives them.
    static const QRegularExpression pathRe(QStringLiteral(R"re(<path\b[^>]*>)re"));
    QString out;
    out.reserve(svg.size() + 64);
    qsizetype last = 0;
    auto it = pathRe.globalMatch(svg);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text between the paths is copied unchanged; last is the end of the path handled before.
        out += QStringView(svg).mid(last, m.capturedStart() - last);
        QString element = m.captured();
        // The colour goes where the path is painted: its fill (black when
        // the path gives none) and its stroke. A part that is "none" stays
        // unpainted, so a line drawing stays a line drawing.
        const QString fill = attributeOf(element, QStringLiteral("fill")).value_or(QStringLiteral("#000000"));
        if (fill != QLatin1String("none"))
            paintPart(element, QStringLiteral("fill"), getColor(tint, fill));
        // Unlike the fill, a missing stroke is not filled in, since a path without one draws no
        // outline.
        const std::optional<QString> stroke = attributeOf(element, QStringLiteral("stroke"));
        if (stroke && *stroke != QLatin1String("none"))
            paintPart(element, QStringLiteral("stroke"), getColor(tint, *stroke));
        out += element;
        last = m.capturedEnd();
    }
    out += QStringView(svg).mid(last);
    return out.toUtf8();
}

QPixmap IconFont::pixmap(IconNames name, qreal size, const QString &color, qreal devicePixelRatio)
{
    return renderedPixmap(name, size, showsOwnColours(name) ? QString() : color, devicePixelRatio);
}

QIcon IconFont::flatIcon(IconNames name, qreal size, const QString &color)
{
    QIcon result;
    // Two densities let QIcon choose the sharper one on a high-density screen: size 16 gives 16
    // and 32 pixels.
    result.addPixmap(renderedPixmap(name, size, color, 1.0));
    result.addPixmap(renderedPixmap(name, size, color, 2.0));
    return result;
}

QPixmap IconFont::renderedPixmap(IconNames name, qreal size, const QString &tint, qreal devicePixelRatio)
{
    // Each pixmap costs the default 1, so at most 400 are kept and the least recently used go
    // first.
    static QCache<QString, QPixmap> cache(400);
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(int(name)).arg(size).arg(tint).arg(devicePixelRatio);
    if (const QPixmap *cached = cache.object(key))
        return *cached;

    // At least one pixel, because a painter cannot open on a null pixmap. Size 18 at ratio 1.25 is
    // 22.5, so the side is 23.
    const int side = qMax(1, int(std::ceil(size * devicePixelRatio)));
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(tintedSvg(name, tint));
    // An icon that cannot be read leaves the pixmap transparent, and that result is cached too.
    if (renderer.isValid()) {
        const QRectF box = renderer.viewBoxF();
        QPainter painter(&pm);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal full = size * devicePixelRatio;
        if (box.width() > 0 && box.height() > 0) {
            // The smaller factor keeps the proportions and fits both sides: a 1024 by 512 box in
            // 32 pixels is drawn 32 by 16, starting 8 down.
            const qreal scale = std::min(full / box.width(), full / box.height());
            const QSizeF drawn(box.width() * scale, box.height() * scale);
            renderer.render(&painter, QRectF(QPointF((full - drawn.width()) / 2, (full - drawn.height()) / 2), drawn));
        }
    }
    // Set only after the drawing, which counts in device pixels; set earlier, the painter would
    // scale by the ratio a second time.
    pm.setDevicePixelRatio(devicePixelRatio);
    // The cache owns and may delete its copy, so the caller gets a pixmap of its own.
    cache.insert(key, new QPixmap(pm));
    return pm;
}

QIcon IconFont::icon(IconNames name, qreal size, const QString &color)
{
    QIcon result;
    result.addPixmap(pixmap(name, size, color, 1.0));
    result.addPixmap(pixmap(name, size, color, 2.0));
    return result;
}

void IconFont::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(_opacity);
    // The ratio is read at each paint, so a move to a screen of another density draws a fitting
    // pixmap.
    const QPixmap pm = pixmap(_name, _size, _color, devicePixelRatioF());
    // Centres the icon in the rounded-up widget: size 18.5 in a side of 19 starts at 0.25.
    const QPointF origin((width() - _size) / 2, (height() - _size) / 2);
    painter.drawPixmap(origin, pm);
}

} // namespace vantrel
