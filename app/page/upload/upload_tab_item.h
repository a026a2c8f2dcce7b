#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vantrel {

// A tab of the upload dialog's navigation: the title at the left and, when
// above 0, the count at the right (in the given colour).
class UploadTabItem : public QAbstractButton
{
    Q_OBJECT
public:
    UploadTabItem(const QString &title, const QColor &countColor, QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return _count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor _countColor;
    int _count = 0;
    bool _hovered = false;
};

} // namespace vantrel
