#pragma once

#include "controller/tools/pick/local_photo.h"

#include <QListView>
#include <QPointer>

#include <functional>

class QVariantAnimation;

namespace vantrel {

class LocalPhotoController;
class LocalPhotoGridModel;

// The photo grid of the local tools: square tiles, as many columns as whole
// 300s fit in the window's width, 15 between and around them. A tile shows
// the photo (decoded at 500 wide), its star ribbon, the pick tool's tags,
// and for a photo read whole a round mark that toggles its selection; a
// photo that cannot be shown names itself under "正在传输..." while it is a
// placeholder, under "无法读取" once read.
// Hovering grows the photo to 105 % over 200 ms under a dark veil with
// "点击看大图" (and "备注" when remarks are on); a click on a
// read photo asks to open it at its position in the shown list.
class LocalPhotoGrid : public QListView
{
    Q_OBJECT
public:
    enum class Ribbon {
        fiveOnly, // "5星" at 5 stars only (pick tool)
        anyStars, // "N星" above 0 (delete tool)
    };
    struct Options
    {
        Ribbon ribbon = Ribbon::fiveOnly;
        bool showTags = false;
        // Whether tiles offer "备注" (read at every paint).
        std::function<bool()> remarkButton;
    };

    LocalPhotoGrid(LocalPhotoController *controller, Options options, QWidget *parent = nullptr);
    ~LocalPhotoGrid() override;

    // Columns for a window width: width div 300, at least 1.
    static int columnsFor(int windowWidth);
    int columns() const;
    int tileSide() const;

    // The geometry of row's tile and its parts, in viewport coordinates.
    QRect tileRect(int row) const;
    static QRect markRect(const QRect &tile);
    // What a tile whose photo is not shown says over its name: "正在传输..."
    // for a placeholder, "无法读取" for a file read whole that does not decode.
    static QString errorText(const LocalPhoto &photo);
    // What the tile of the row shows in place of the photo; empty while it
    // shows the photo (or is still decoding it).
    QString shownError(int row) const;
    static QRect remarkRect(const QRect &tile);

    LocalPhotoPtr photoAt(int row) const;
    int hoveredRow() const { return _hovered; }
    // The hovered tile's photo scale: from 1 towards kHoverScale.
    qreal hoverScale() const { return _hoverScale; }
    static constexpr qreal kHoverScale = 1.05;
    static constexpr int kHoverGrowMs = 200;

signals:
    void openRequested(int row);
    void remarkRequested(const LocalPhotoPtr &photo);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class LocalPhotoTileDelegate;
    void _relayout();
    void _retainVisible();
    // While the grid is hidden behind the import's progress: asks for the
    // thumbnails its first screen will show.
    void _prefetchFirstScreen();
    void _setHovered(int row);

    // The delete page's controller may go before the grid.
    QPointer<LocalPhotoController> _controller;
    Options _options;
    LocalPhotoGridModel *_model = nullptr;
    int _hovered = -1;
    int _side = 0;
    qreal _hoverScale = 1.0;
    QVariantAnimation *_hoverGrow = nullptr;
};

} // namespace vantrel
