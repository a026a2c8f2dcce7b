/*
 * Declares a wrapping layout whose height depends on the width it is given, which is why it
 * answers hasHeightForWidth() with true.
 */
#pragma once

#include <QLayout>
#include <QList>

namespace vantrel {

// Items of one size side by side, wrapping into rows, with fixed gaps.
class TileFlowLayout : public QLayout
{
public:
    TileFlowLayout(int horizontalGap, int verticalGap, QWidget *parent = nullptr);
    ~TileFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    // value() gives nullptr for an index out of range, the end mark that QLayout's callers expect.
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Returns the height used; items are moved only when `apply` is true.
    int _place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _hGap;
    int _vGap;
};

} // namespace vantrel
