/*
 * Builds one row for a photo pack: title, photo count and service chips on the left, price on the
 * right. The constructor does all the work, reading the pack once and creating the optional parts
 * only where the pack has data for them. Chips go into a private wrapping layout, which measures
 * and positions them with one shared routine. The two text getters read back from the labels, so
 * they depend on what the constructor stored there.
 */
#include "page/widget/custom/project_setting_pack_item.h"

#include "widget/theme.h"
#include "utils/common_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The chip background spells out the same colour as rgba(0,230,75,0.1), so change the two
// together.
const QString kGreen = QStringLiteral("#00E64B");

// Chips that flow left to right and wrap, 10 apart both ways.
class FlowRow : public QLayout
{
public:
    // _place() works on the full rectangle and ignores margins, so they are zeroed here.
    explicit FlowRow(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~FlowRow() override
    {
        // A layout owns its items. takeAt(0) returns null once the list is empty, which ends the
        // loop.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { _items.append(item); }
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int i) const override { return _items.value(i); }
    QLayoutItem *takeAt(int i) override { return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return _place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    // The widest and tallest single chip, so the row can shrink to one chip per line; the real
    // height comes from heightForWidth().
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem *item : _items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        _place(rect, true);
    }

private:
    // Walks the chips and returns the height used; with apply false it only measures. In width
    // 200, chips 90, 90 and 60 wide and 24 high put two on the first line; the third would end at
    // 260, so it moves to y 34 and the result is 58. With no chips it is 0.
    int _place(const QRect &rect, bool apply) const
    {
        int x = rect.x(), y = rect.y(), line = 0;
        for (QLayoutItem *item : _items) {
            const QSize hint = item->sizeHint();
            // The first test keeps a chip wider than the row from wrapping off an empty line.
            // QRect::right() is one less than x plus width, hence the + 1.
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += line + 10;
                line = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + 10;
            line = std::max(line, hint.height());
        }
        return y + line - rect.y();
    }
    QList<QLayoutItem *> _items;
};

QLabel *label(const QString &text, int px, const QString &colour, QFont::Weight weight = QFont::Normal)
{
    auto *l = new QLabel(text);
    QFont font = Theme::font(px);
    font.setWeight(weight);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    return l;
}

// The light yellow "推荐" tag with its small black star.
class RecommendTag : public QWidget
{
public:
    RecommendTag() { setFixedSize(44, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFFFEF81));
        p.drawRoundedRect(rect(), 4, 4);
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, starting at the top, alternate between the outer radius
            // 5 and the inner 2.2 to give five tips.
            const qreal r = i % 2 ? 2.2 : 5.0;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(9 + r * std::cos(a), 9.4 + r * std::sin(a));
        }
        p.setBrush(Qt::black);
        p.drawPolygon(star);
        QFont font = Theme::font(11);
        font.setWeight(QFont::Medium);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(16, 0, width() - 18, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("推荐"));
    }
};

} // namespace

ProjectSettingPackItem::ProjectSettingPackItem(const PhotosPack &pack, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto *left = new QVBoxLayout;
    left->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    if (pack.isRecommend > 0) {
        _recommend = new RecommendTag;
        titleRow->addWidget(_recommend);
    }
    auto *title = label(pack.title, 14, QStringLiteral("#FFFFFF"), QFont::Medium);
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    left->addLayout(titleRow);

    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(0);
    countRow->addWidget(label(QStringLiteral("照片张数："), 12, QStringLiteral("rgba(255,255,255,0.5)")));
    countRow->addWidget(label(QString::number(pack.count), 14, kGreen, QFont::Medium));
    countRow->addStretch();
    left->addLayout(countRow);

    if (!pack.services.isEmpty()) {
        auto *chips = new QWidget;
        auto *flow = new FlowRow(chips);
        for (const QString &service : pack.services) {
            auto *chip = label(service, 12, kGreen);
            // Replaces the style sheet set by label(), so the text colour has to be given again.
            chip->setStyleSheet(QStringLiteral("color: %1; background: rgba(0,230,75,0.1); border-radius: 12px;"
                                               " padding: 3px 10px;")
                                    .arg(kGreen));
            flow->addWidget(chip);
            ++_chips;
        }
        left->addWidget(chips);
    }
    left->addStretch();
    // The labels were created without a parent; adding this column to the installed row layout
    // makes them children of this widget.
    row->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    _price = new QLabel;
    _price->setTextFormat(Qt::RichText);
    _price->setAlignment(Qt::AlignRight);
    // The price is held in hundredths: 12900 is passed on as 129.0.
    const QString price = CommonUtil::formatPrice(double(pack.price) / 100.0);
    _price->setText(QStringLiteral("<span style=\"font-size:13px;\">¥</span><span style=\"font-size:20px;\">%1</span>")
                        .arg(price.toHtmlEscaped()));
    QFont priceFont = Theme::font(20);
    priceFont.setWeight(QFont::Medium);
    priceFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    _price->setFont(priceFont);
    _price->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kGreen));
    // text() on this label would return the HTML, so the plain form is kept as a property for
    // priceText().
    _price->setProperty("plainText", QStringLiteral("¥") + price);
    right->addWidget(_price, 0, Qt::AlignRight);
    if (pack.linePrice > 0) {
        _linePrice = label(QStringLiteral("￥") + CommonUtil::formatPrice(double(pack.linePrice) / 100.0), 12,
                           QStringLiteral("rgba(255,255,255,0.5)"), QFont::Medium);
        QFont struck = _linePrice->font();
        struck.setStrikeOut(true);
        _linePrice->setFont(struck);
        right->addWidget(_linePrice, 0, Qt::AlignRight);
    }
    right->addStretch();
    row->addLayout(right);
}

QString ProjectSettingPackItem::priceText() const { return _price->property("plainText").toString(); }

// The label is created only for a linePrice above zero, hence the null test; otherwise the result
// is an empty string.
QString ProjectSettingPackItem::linePriceText() const { return _linePrice ? _linePrice->text() : QString(); }

} // namespace vantrel
