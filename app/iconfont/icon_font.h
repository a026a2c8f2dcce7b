#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class QIcon;

namespace vantrel {

// The application's own icons, in the order of their table.
enum class IconNames {
    guanbi,
    zuixiaohua,
    zuidahua,
    huisuo,
    guanbi_windowsbeifen,
    zuixiaohua_windowsbeifen,
    zuidahua_windows_2,
    zuidahua_windowsbeifen,
    cebianlan_tianchong,
    cebianlan_xianxing,
    ostrand_1,
    kouhao,
    kefu,
    huojian,
    icon_6,
    zuopin,
    xianshiqi,
    fenpian_tool,
    yasuo_tool,
    shuiyin_1,
    function_tool,
    zhaopianzhengli,
    baocunkuaizhao,
    sousuo,
    sousuofangda,
    sousuobianxiao,
    icon_question,
    bianjisekuai,
    lightningbshandian,
    luanxu,
    xuanzeduozhang,
    zhaopian,
    dakaiwenjianjia,
    xiangmuwenjianjiabeifen,
    xiangji,
    dianhua,
    location,
    zhifubao,
    weixin,
};

// One icon of the set, drawn from its SVG art: every painted part of every
// path (fill or stroke, never a part that is "none") in the given colour, or
// in its own colours when none is given or the icon is one that is always
// shown in its own colours; opacities kept, fitted into a size x size box
// and centred. Pictures are cached by name, size, colour and device pixel
// ratio.
class IconFont : public QWidget
{
    Q_OBJECT
public:
    IconFont(IconNames name, qreal size, const QString &color = {}, QWidget *parent = nullptr);

    IconNames name() const { return _name; }
    qreal iconSize() const { return _size; }
    QString color() const { return _color; }
    // Redraws in another colour (hover states).
    void setColor(const QString &color);
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;

    // The icon whose name is exactly the text (case-sensitive).
    static std::optional<IconNames> getIconNames(const QString &value);
    static IconNames getIconNames(IconNames value) { return value; }
    static QString nameOf(IconNames name);
    // The colour text when given and not empty, otherwise the path's own.
    static QString getColor(const QString &color, const QString &ownColor);

    // The brand marks, the slogan and the pictures that are always drawn in
    // their own colours: a colour asked for them is ignored.
    static bool showsOwnColours(IconNames name);

    // The SVG text with every paint replaced as the view would draw it.
    static QByteArray svgFor(IconNames name, const QString &color = {});
    // The rendered picture of size x size logical pixels at the ratio.
    static QPixmap pixmap(IconNames name, qreal size, const QString &color = {}, qreal devicePixelRatio = 1.0);
    static QIcon icon(IconNames name, qreal size, const QString &color = {});
    // The icon flat in the one colour, also one that is otherwise always
    // shown in its own colours: a mark standing on a ground of its own hue
    // (the WeChat mark on an accent button) would not show in them.
    static QIcon flatIcon(IconNames name, qreal size, const QString &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The SVG text and the picture with every paint in the tint (none: in
    // the paths' own colours).
    static QByteArray tintedSvg(IconNames name, const QString &tint);
    static QPixmap renderedPixmap(IconNames name, qreal size, const QString &tint, qreal devicePixelRatio);

    IconNames _name;
    qreal _size;
    QString _color;
    qreal _opacity = 1.0;
};

} // namespace vantrel
