#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace vantrel {

// The background of pane items that react to the pointer: the pane item's
// hovered colour while the pointer is over it (or while it is marked
// selected), its rest colour otherwise. Holds one content view; clickable
// boxes have a hand cursor and report clicks. The hover is what the pointer
// was told (enter, leave): a box shown or moved under a still pointer waits
// for its owner to follow the pointer (ControlGuards::followPointer), once
// the box stands where it is drawn.
class PaneHoverBox : public QAbstractButton
{
    Q_OBJECT
public:
    PaneHoverBox(QWidget *content, bool clickable, QWidget *parent = nullptr);

    static QColor hoveredColor();
    static QColor pressedColor();
    static QColor restColor();

    QWidget *content() const { return _content; }
    // Runs on every click.
    void setPress(std::function<void()> press);
    void setMarkedSelected(bool selected);
    bool isMarkedSelected() const { return _markedSelected; }
    bool isHovered() const { return _hovered; }
    // What the background shows now: marked selected, it looks hovered.
    QColor background() const;
    // Whether the item's texts are drawn lit (selected, hovered or pressed).
    bool isLit() const { return _markedSelected || _hovered || isDown(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_content;
    bool _clickable;
    bool _hovered = false;
    bool _markedSelected = false;
};

} // namespace vantrel
