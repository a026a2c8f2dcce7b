#pragma once

#include "model/photo_item.h"

#include <QListView>

namespace vantrel {

class SplitterModel;
class SplitterGridModel;

// The grid's measures: 20 between tiles and around the sections, a tile
// and its gap 170 wide.
inline constexpr int kSplitterGap = 20;
inline constexpr int kSplitterStep = 170;

// One section's photos (the waiting photos, or the group photos) as an
// icon-mode list: as many columns as whole 170s fit in the width less 20,
// 20 between tiles, thumbnails from the shared cache, the tile's frame,
// numbers, check badge and hint bubble drawn from the splitter's state.
// It never scrolls itself: it is as high as its rows, inside the page's
// scroll view. Gestures are reported; the view acts on them.
class SplitterPhotoGrid : public QListView
{
    Q_OBJECT
public:
    SplitterPhotoGrid(SplitterModel *model, bool multiple, QWidget *parent = nullptr);

    bool isMultiple() const { return _multiple; }
    void reload();
    static int columnsFor(int width);
    int side() const { return _side; }
    QRect tileRect(int row) const;
    int hoveredRow() const { return _hovered; }
    // The hint bubble's text for the tile at row ("双击将这 N 张照片分组").
    QString hintText(int row) const;
    // Pressed row for a drag in progress; -1 when none.
    int dragRow() const { return _dragging ? _pressRow : -1; }

    // Gestures as the mouse makes them (tests call them directly).
    void clickRow(int row, Qt::KeyboardModifiers modifiers);
    void doubleClickRow(int row);
    void rightClickRow(int row, const QPoint &windowPos, Qt::KeyboardModifiers modifiers);
    void hoverRow(int row);

signals:
    void createRequested(bool multiple, int row);
    void moveRequested(bool multiple, int row);
    void menuRequested(bool multiple, int row, const QPoint &windowPos);
    void hintRequested(SplitterPhotoGrid *grid, int row); // -1 hides it
    void heightChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class SplitterTileDelegate;
    void _relayout();
    int _rowAt(const QPoint &pos) const;

    SplitterModel *_model;
    bool _multiple;
    SplitterGridModel *_rows = nullptr;
    int _side = 150;
    int _hovered = -1;
    int _pressRow = -1;
    QPoint _pressPos;
    bool _dragging = false;
    int _dropRow = -1;
};

} // namespace vantrel
