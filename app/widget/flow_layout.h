#pragma once

#include <QLayout>
#include <QList>

namespace vantrel {

// Places its items side by side at their preferred sizes and wraps them onto
// new rows; hidden widgets take no place.
class FlowLayout : public QLayout
{
public:
    // The same gap between items and between rows.
    explicit FlowLayout(int spacing, QWidget *parent = nullptr);
    FlowLayout(int horizontalGap, int verticalGap, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return _arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect &rect) override;

private:
    int _arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _hGap;
    int _vGap;
};

} // namespace vantrel
