#pragma once

#include <QListView>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QScrollBar;

namespace vantrel {

class PhotoGridModel;
class PhotoTabController;
class PhotoThumbCache;

// The kinds of photo card a grid paints.
enum class PhotoCardKind
{
    draft,
    final,
    trailer,
};

// The photo grid of the four photo tabs: square cells in exactly
// columnNum columns, an optional add cell first, painted by the delegate
// of the tab's card kind from PhotoGridModel over a PhotoTabController.
// The scroll bar lies in the right margin, so it never takes the room of a
// column. Clicks and keys go to the controller's rules; Control with the
// wheel moves the project page's slider instead of scrolling.
class PhotoGridView : public QListView
{
    Q_OBJECT
public:
    // Left and right margins of the grid, the gap between cells and the
    // room above the first row.
    static constexpr int kMargin = 25;
    static constexpr int kGap = 10;
    static constexpr int kTopPadding = 12;
    // The drawer beside the grid and the project page's navigation (open / compact).
    static constexpr int kDrawerWidth = 230;
    static constexpr int kNavigationOpen = 210;
    static constexpr int kNavigationCompact = 50;
    // Room beneath each image square: a gap of 7 and the caption (40 for finals, 42 else).
    static int captionHeightOf(PhotoCardKind kind) { return kind == PhotoCardKind::final ? 47 : 49; }

    // What a point of the viewport hits.
    struct Hit
    {
        enum class Part
        {
            none,
            photo,
            more,
            add,
        };
        Part part = Part::none;
        int index = -1; // the photo's index in the controller's list
    };

    explicit PhotoGridView(PhotoCardKind kind, PhotoThumbCache *thumbs = nullptr, QWidget *parent = nullptr);
    ~PhotoGridView() override;

    // Shows this controller's photos from now on (null: none).
    void setController(PhotoTabController *controller);
    PhotoTabController *controller() const;
    PhotoCardKind cardKind() const { return _kind; }
    PhotoGridModel *gridModel() const { return _model; }
    PhotoThumbCache *thumbs() const { return _thumbs; }

    // The cell side for a window width, the navigation open or compact, n columns:
    // (W - D - 230 - 50 - 10(n - 1)) / n.
    static qreal cellSideFor(int windowWidth, bool navigationOpen, int columns);
    // The cell side for a grid of this width (margins included).
    static int cellSideForWidth(int gridWidth, int columns);
    // The current cell side and the rectangle of a photo's cell in the viewport.
    int cellSide() const { return _side; }
    QRect cellRectOf(int photoIndex) const;
    Hit hitAt(const QPoint &viewportPos) const;

    // An add cell (opens the upload menu) before the photos.
    void setAddCell(bool shown);
    bool hasAddCell() const;
    // The slider of the project page: read its position and move it (Control + wheel).
    void setSlider(std::function<int()> position, std::function<void(int)> change);
    // Files may be dropped on the grid: allowed() is asked first (the permission),
    // then dropped() gets the image files (a folder gives its own, not its sub-folders').
    void setDropTarget(std::function<bool()> allowed, std::function<void(const QStringList &)> dropped);
    // The cell's menu: a right click or the "more" button (photo index, global position).
    void setMenuCallback(std::function<void(int, const QPoint &)> menu);

    // The photo under the pointer, or -1; the "more" button is shown on it.
    int hoveredIndex() const { return _hovered; }
    // Scrolls so that this many pixels of the list lie above the viewport (benches, tests).
    void scrollToPixel(int y);
    // Lays the cells out; the hover then follows the pointer to the card now under it.
    void doItemsLayout() override;
    // The scroll bar drawn in the right margin.
    QScrollBar *overlayScrollBar() const { return _bar; }

signals:
    void addRequested(const QPoint &globalPos);                 // the add cell was clicked
    void deleteRequested();                                     // Delete went down
    void spaceRequested();                                      // Space went down
    void emptySpaceClicked();                                   // a click beside every cell

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void _relayout();
    void _syncBar();
    void _setHovered(int index);
    // The photo under the pointer (its last place over the viewport) is the hovered one.
    void _followPointer();
    void _requestVisible();
    // The photos from the top of the viewport to `screens` screens down (first > last when
    // there are none); false without a controller or a cell side.
    bool _rangeAhead(int screens, int *first, int *last) const;
    void _repaintUrl(const QString &url);

    PhotoCardKind _kind;
    PhotoThumbCache *_thumbs;
    PhotoGridModel *_model;
    QPointer<PhotoTabController> _controller;
    QScrollBar *_bar;
    int _side = 0;
    int _hovered = -1;
    std::optional<QPoint> _pointer; // over the viewport, in its coordinates
    bool _relayingOut = false;
    std::function<int()> _sliderPosition;
    std::function<void(int)> _changeSlider;
    std::function<void(int, const QPoint &)> _menu;
    std::function<bool()> _dropAllowed;
    std::function<void(const QStringList &)> _dropped;
    QList<QMetaObject::Connection> _connections;
};

} // namespace vantrel
