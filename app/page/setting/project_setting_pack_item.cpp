/*
 * Paints one photo pack as a single widget, with no child widgets or layout. _place works out
 * every rectangle for a given width and is the only source of geometry: the size functions take
 * its height, and paintEvent draws into its rectangles, so measuring and painting agree as long as
 * both use the same fonts and text flags. The price texts are made once in the constructor, while
 * the places are worked out afresh on each call.
 */
#include "page/setting/project_setting_pack_item.h"

#include "utils/common_util.h"
#include "widget/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr int kColumnGap = 16;   // between the left and the right column
constexpr int kLineGap = 10;     // between the lines of the left column
constexpr int kChipGap = 10;     // between chips, both ways
constexpr int kTagWidth = 44;
constexpr int kTagHeight = 18;
constexpr int kTagGap = 6;
constexpr int kChipPadX = 10;
constexpr int kChipPadY = 3;

QColor green() { return Theme::accent(); }
QColor faded() { return QColor(255, 255, 255, 128); }

QFont packFont(int px, QFont::Weight weight = QFont::Normal)
{
    QFont font = Theme::font(px);
    font.setWeight(weight);
    return font;
}

// The fonts of a row, made once.
struct PackFonts
{
    QFont title = packFont(14, QFont::Medium);
    QFont small = packFont(12);
    QFont count = packFont(14, QFont::Medium);
    QFont yuan = packFont(13, QFont::Medium);
    QFont price = [] {
        QFont font = packFont(20, QFont::Medium);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        return font;
    }();
    QFont linePrice = [] {
        QFont font = packFont(12, QFont::Medium);
        font.setStrikeOut(true);
        return font;
    }();
};

// The light yellow "推荐" tag with its small black star.
void paintRecommendTag(QPainter &p, const QRect &box)
{
    // Draws relative to the tag's own corner. The save and restore keep the shift, brush, pen and
    // font from leaking into the rest of the row.
    p.save();
    p.translate(box.topLeft());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFFFFEF81));
    p.drawRoundedRect(QRect(0, 0, box.width(), box.height()), 4, 4);
    QPolygonF star;
    // Ten points, 36 degrees apart, alternate between radius 5 and 2.2 around (9, 9.4). Point 0 is
    // straight up at (9, 4.4), point 1 is an inner corner, and so on round to five tips.
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? 2.2 : 5.0;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(9 + r * std::cos(a), 9.4 + r * std::sin(a));
    }
    p.setBrush(Qt::black);
    p.drawPolygon(star);
    p.setFont(packFont(11, QFont::Medium));
    p.setPen(Qt::black);
    // The star's right tip ends near x = 13.8, so the text starts clear of it at 16.
    p.drawText(QRect(16, 0, box.width() - 18, box.height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("推荐"));
    p.restore();
}

} // namespace

// Where every piece of a row lies at one width.
struct ProjectSettingPackItem::Places
{
    QRect tag;
    QRect title;
    QRect countLabel;
    QRect count;
    QList<QRect> chips;
    QRect yuan;
    QRect price;
    QRect linePrice;
    int height = 0;
};

ProjectSettingPackItem::ProjectSettingPackItem(const PhotosPack &pack, QWidget *parent)
    : QWidget(parent), _pack(pack)
{
    // Dividing by 100.0 keeps the fraction: a stored 1990 becomes 19.9. The sign must stay a
    // single character, because _place and paintEvent split the text after the first one to set
    // sign and number in different sizes.
    _price = QStringLiteral("¥") + CommonUtil::formatPrice(double(pack.price) / 100.0);
    // A former price of zero or less leaves the text empty, which the layout and the painting read
    // as "none".
    if (pack.linePrice > 0)
        _linePrice = QStringLiteral("￥") + CommonUtil::formatPrice(double(pack.linePrice) / 100.0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TranslucentBackground);
}

ProjectSettingPackItem::Places ProjectSettingPackItem::_place(int width) const
{
    const PackFonts f;
    Places at;
    // The right column: the price over the former price, right-aligned.
    const QFontMetrics yuanMetrics(f.yuan), priceMetrics(f.price), lineMetrics(f.linePrice);
    const QString number = _price.mid(1);
    const int yuanWidth = yuanMetrics.horizontalAdvance(_price.left(1));
    const int numberWidth = priceMetrics.horizontalAdvance(number);
    // The column is as wide as the wider of its two lines, so the left column keeps clear of both.
    const int rightWidth = std::max(yuanWidth + numberWidth,
                                    _linePrice.isEmpty() ? 0 : lineMetrics.horizontalAdvance(_linePrice));
    const int priceHeight = priceMetrics.height();
    at.price = QRect(width - numberWidth, 0, numberWidth, priceHeight);
    at.yuan = QRect(at.price.left() - yuanWidth, 0, yuanWidth, priceHeight);
    if (!_linePrice.isEmpty())
        at.linePrice = QRect(width - rightWidth, priceHeight + 2, rightWidth, lineMetrics.height());
    // QRect::bottom() is top + height - 1, hence the + 1 here and in the similar sums below.
    const int rightHeight = _linePrice.isEmpty() ? priceHeight : at.linePrice.bottom() + 1;

    // The left column: tag and title, the count, the chips flowing and wrapping.
    const int leftWidth = std::max(1, width - rightWidth - kColumnGap);
    int titleLeft = 0;
    const QFontMetrics titleMetrics(f.title);
    if (showsRecommendation()) {
        titleLeft = kTagWidth + kTagGap;
        at.tag = QRect(0, 0, kTagWidth, kTagHeight);
    }
    // The height of 100000 is only a roomy bound, so that the title can wrap to as many lines as
    // it needs.
    const QRect titleBounds = titleMetrics.boundingRect(QRect(titleLeft, 0, std::max(1, leftWidth - titleLeft), 100000),
                                                        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, _pack.title);
    // An empty title still takes up one line.
    const int titleHeight = std::max(titleBounds.height(), titleMetrics.height());
    at.title = QRect(titleLeft, 0, std::max(1, leftWidth - titleLeft), titleHeight);
    // The tag is centred on the first line of the title, not on the whole wrapped block: a line
    // height of 20 puts it at y = 1.
    if (showsRecommendation())
        at.tag.moveTop((titleMetrics.height() - kTagHeight) / 2);
    // Without a recommendation the tag is a null QRect whose bottom() is -1, so it adds 0 here.
    int y = std::max(titleHeight, at.tag.bottom() + 1) + kLineGap;

    const QFontMetrics smallMetrics(f.small), countMetrics(f.count);
    const QString countLabel = QStringLiteral("照片张数：");
    const int lineHeight = std::max(smallMetrics.height(), countMetrics.height());
    at.countLabel = QRect(0, y, smallMetrics.horizontalAdvance(countLabel), lineHeight);
    at.count = QRect(at.countLabel.right() + 1, y, countMetrics.horizontalAdvance(QString::number(_pack.count)),
                     lineHeight);
    y += lineHeight;

    if (!_pack.services.isEmpty()) {
        y += kLineGap;
        const int chipHeight = smallMetrics.height() + 2 * kChipPadY;
        int x = 0;
        for (const QString &service : _pack.services) {
            const int w = smallMetrics.horizontalAdvance(service) + 2 * kChipPadX;
            // In a column of 318, chips 150, 150 and 100 wide go to x = 0 and 160; the third would
            // span 320 to 420, so it starts a new line. The test on x keeps a chip wider than the
            // column from leaving an empty line above it.
            if (x > 0 && x + w > leftWidth) {
                x = 0;
                y += chipHeight + kChipGap;
            }
            at.chips.append(QRect(x, y, w, chipHeight));
            x += w + kChipGap;
        }
        // Inside the loop y is the top of the current line of chips, so the last line's height is
        // added here.
        y += chipHeight;
    }
    at.height = std::max(y, rightHeight);
    return at;
}

int ProjectSettingPackItem::heightForWidth(int width) const { return _place(width).height; }

QSize ProjectSettingPackItem::sizeHint() const
{
    const int width = 414;
    // The height belongs to this width only; at any other width heightForWidth gives the matching
    // one.
    return QSize(width, heightForWidth(width));
}

QSize ProjectSettingPackItem::minimumSizeHint() const { return QSize(200, heightForWidth(200)); }

void ProjectSettingPackItem::paintEvent(QPaintEvent *)
{
    const PackFonts f;
    const Places at = _place(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (showsRecommendation())
        paintRecommendTag(p, at.tag);
    p.setFont(f.title);
    p.setPen(Qt::white);
    // The flags and font must match those used for measuring in _place, or the title could wrap
    // differently and run into the count.
    p.drawText(at.title, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, _pack.title);
    p.setFont(f.small);
    p.setPen(faded());
    p.drawText(at.countLabel, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("照片张数："));
    p.setFont(f.count);
    p.setPen(green());
    p.drawText(at.count, Qt::AlignLeft | Qt::AlignVCenter, QString::number(_pack.count));
    p.setFont(f.small);
    for (int i = 0; i < at.chips.size(); ++i) {
        const QRect &chip = at.chips.at(i);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 230, 75, 26));
        p.drawRoundedRect(chip, chip.height() / 2.0, chip.height() / 2.0);
        p.setPen(green());
        // Chips and services share their order, one rectangle per service, so one index serves
        // both.
        p.drawText(chip, Qt::AlignCenter, _pack.services.at(i));
    }
    // The yuan sign sits on the number's baseline.
    const int baseline = at.price.top() + QFontMetrics(f.price).ascent();
    p.setPen(green());
    p.setFont(f.yuan);
    p.drawText(QPoint(at.yuan.left(), baseline), _price.left(1));
    p.setFont(f.price);
    p.drawText(QPoint(at.price.left(), baseline), _price.mid(1));
    if (!_linePrice.isEmpty()) {
        p.setFont(f.linePrice);
        p.setPen(faded());
        p.drawText(at.linePrice, Qt::AlignRight | Qt::AlignTop, _linePrice);
    }
}

} // namespace vantrel
