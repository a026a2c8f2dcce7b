#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace vantrel {

// A tab of the upload dialog's navigation, drawn as the pane's text item
// with a count: the title at the left and, when above 0, the count at the
// right, both white while the tab is selected, hovered or pressed and white
// at 50 % otherwise; a count with a badge colour is always in that colour.
class UploadTabItem : public QAbstractButton
{
    Q_OBJECT
public:
    UploadTabItem(const QString &title, std::optional<QColor> badgeColor = std::nullopt, QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return _count; }
    // Selected, hovered or pressed.
    bool isLit() const;
    QColor titleColor() const;
    QColor countColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<QColor> _badgeColor;
    int _count = 0;
    bool _hovered = false;
};

} // namespace vantrel
