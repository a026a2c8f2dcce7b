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
    templates.insert(key, text);
    return text;
}

// "rgb(r,g,b)" and "rgba(r,g,b,a)" (a from 0 to 1), which the SVG renderer
// does not read in a fill, as a colour; nothing for any other text.
std::optional<QColor> parseFunctionalColour(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*rgba?\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*(?:,\s*([0-9]*\.?[0-9]+)\s*)?\)\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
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
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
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
    const auto index = std::size_t(name);
    return index < kIconNames.size() ? QString::fromLatin1(kIconNames[index]) : QString();
}

QString IconFont::getColor(const QString &color, const QString &ownColor)
{
    return color.isEmpty() ? ownColor : color;
}

QByteArray IconFont::svgFor(IconNames name, const QString &color)
{
    const QString svg = QString::fromUtf8(templateOf(name));
    // Every path carries its own fill; an alpha in the given colour joins
    // the path's fill-opacity, which draws the same as an rgba() fill.
    static const QRegularExpression pathRe(QStringLiteral(R"re(<path\b[^>]*>)re"));
    static const QRegularExpression fillRe(QStringLiteral(R"re(\sfill="([^"]*)")re"));
    static const QRegularExpression fillOpacityRe(QStringLiteral(R"re(\sfill-opacity="([^"]*)")re"));
    QString out;
    out.reserve(svg.size() + 64);
    qsizetype last = 0;
    auto it = pathRe.globalMatch(svg);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(svg).mid(last, m.capturedStart() - last);
        QString element = m.captured();
        const QRegularExpressionMatch fill = fillRe.match(element);
        const QString own = fill.hasMatch() ? fill.captured(1) : QStringLiteral("#000000");
        QString value = getColor(color, own);
        double extraAlpha = 1.0;
        if (const auto functional = parseFunctionalColour(value)) {
            value = functional->name(QColor::HexRgb);
            extraAlpha = functional->alphaF();
        }
        value = value.toHtmlEscaped();
        if (fill.hasMatch())
            element.replace(fill.capturedStart(), fill.capturedLength(), QStringLiteral(" fill=\"%1\"").arg(value));
        else
            element.insert(5, QStringLiteral(" fill=\"%1\"").arg(value));
        if (extraAlpha < 1.0) {
            const QRegularExpressionMatch fo = fillOpacityRe.match(element);
            const double own = fo.hasMatch() ? fo.captured(1).toDouble() : 1.0;
            const QString attr = QStringLiteral(" fill-opacity=\"%1\"").arg(own * extraAlpha, 0, 'g', 6);
            if (fo.hasMatch())
                element.replace(fo.capturedStart(), fo.capturedLength(), attr);
            else
                element.insert(5, attr);
        }
        out += element;
        last = m.capturedEnd();
    }
    out += QStringView(svg).mid(last);
    return out.toUtf8();
}

QPixmap IconFont::pixmap(IconNames name, qreal size, const QString &color, qreal devicePixelRatio)
{
    static QCache<QString, QPixmap> cache(400);
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(int(name)).arg(size).arg(color).arg(devicePixelRatio);
    if (const QPixmap *cached = cache.object(key))
        return *cached;

    const int side = qMax(1, int(std::ceil(size * devicePixelRatio)));
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(svgFor(name, color));
    if (renderer.isValid()) {
        const QRectF box = renderer.viewBoxF();
        QPainter painter(&pm);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal full = size * devicePixelRatio;
        if (box.width() > 0 && box.height() > 0) {
            const qreal scale = std::min(full / box.width(), full / box.height());
            const QSizeF drawn(box.width() * scale, box.height() * scale);
            renderer.render(&painter, QRectF(QPointF((full - drawn.width()) / 2, (full - drawn.height()) / 2), drawn));
        }
    }
    pm.setDevicePixelRatio(devicePixelRatio);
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
    const QPixmap pm = pixmap(_name, _size, _color, devicePixelRatioF());
    const QPointF origin((width() - _size) / 2, (height() - _size) / 2);
    painter.drawPixmap(origin, pm);
}

} // namespace vantrel
