#pragma once

#include <QAbstractButton>
#include <QStringList>

namespace vantrel {

// The field of the pickers, 32 high in the input frame: its texts in one
// centred row, white or, when disabled, white at 30 %.
class PickerField : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PickerField(QWidget *parent = nullptr);

    void setParts(const QStringList &parts, int spacing);
    QStringList parts() const { return _parts; }
    void setTextAlignment(Qt::Alignment alignment) { _alignment = alignment; update(); }
    void setPadding(const QMargins &padding) { _padding = padding; update(); }
    // Faded texts; the frame stays as it is unless disabledFrame.
    void setFaded(bool faded, bool disabledFrame);
    bool isFaded() const { return _faded; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList _parts;
    int _spacing = 0;
    Qt::Alignment _alignment = Qt::AlignHCenter;
    QMargins _padding;
    bool _faded = false;
    bool _disabledFrame = false;
};

} // namespace vantrel
