#pragma once

#include "model/photos_pack.h"

#include <QWidget>

namespace vantrel {

// One extra photo pack as a row: the recommendation tag and title, the
// number of photos and the bonus chips at the left; the price and the
// struck-through former price at the right. Painted as one widget, so a
// list of many packs builds and lays out quickly.
class ProjectSettingPackItem : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectSettingPackItem(const PhotosPack &pack, QWidget *parent = nullptr);

    QString priceText() const { return _price; }
    QString linePriceText() const { return _linePrice; } // empty when there is none
    bool showsRecommendation() const { return _pack.isRecommend > 0; }
    int chipCount() const { return int(_pack.services.size()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Places;
    Places _place(int width) const;

    PhotosPack _pack;
    QString _price;     // "¥19.9"
    QString _linePrice; // "￥25"
};

} // namespace vantrel
