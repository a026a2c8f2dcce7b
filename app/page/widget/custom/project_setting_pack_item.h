#pragma once

#include "model/photos_pack.h"

#include <QWidget>

class QLabel;

namespace vantrel {

// One extra photo pack as a row: the recommendation tag and title, the
// number of photos and the bonus chips at the left; the price and the
// struck-through former price at the right.
class ProjectSettingPackItem : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectSettingPackItem(const PhotosPack &pack, QWidget *parent = nullptr);

    QString priceText() const;
    QString linePriceText() const; // empty when there is none
    bool showsRecommendation() const { return _recommend != nullptr; }
    int chipCount() const { return _chips; }

private:
    QLabel *_price = nullptr;
    QLabel *_linePrice = nullptr;
    QWidget *_recommend = nullptr;
    int _chips = 0;
};

} // namespace vantrel
