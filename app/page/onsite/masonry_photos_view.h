#pragma once

#include "controller/onsite/project_local_select_controller.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QPixmap>
#include <QList>
#include <QRectF>

class QVariantAnimation;

class QPainter;

namespace vantrel {

class PhotoThumbCache;

// The on-site grid: the shown photos in columns of about 300 (as many as
// the width holds), 15 between and around the tiles, each tile as high as
// its photo's size (read from its address) makes it, so the layout stands
// before any picture has come. One painted surface, no widget per tile;
// pictures at width 450 through the image cache. Under the pointer a tile
// grows to 1.05 in 200 ms and shows its veil ("点击看大图", "备注").
class MasonryPhotosView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 300;
    static constexpr int kSpacing = 15;
    static constexpr int kRequestWidth = 450;
    static constexpr int kHoverMs = 200;
    static constexpr qreal kHoverScale = 1.05;

    struct Layout
    {
        int columns = 1;
        qreal tileWidth = 0;
        QList<QRectF> tiles;
        qreal height = 0;
    };
    // Each photo goes to the shortest column (the leftmost of equals).
    static Layout layout(int width, const QStringList &urls, bool topSpacing);

    explicit MasonryPhotosView(QWidget *parent = nullptr, PhotoThumbCache *thumbs = nullptr);
    ~MasonryPhotosView() override;

    // `topSpacing`: 15 above the first row (no chip row above the grid);
    // `remarkButton`: the veil offers "备注".
    void setPhotos(const OnsitePhotos &photos, bool topSpacing, bool remarkButton);
    const OnsitePhotos &photos() const { return _photos; }
    const Layout &currentLayout() const { return _layout; }
    // The tile's place on the viewport, and of its tick and "备注" button.
    QRectF tileRect(int index) const;
    static QRectF tickRect(const QRectF &tile);
    static QRectF remarkRect(const QRectF &tile);
    int tileAt(QPointF viewportPoint) const;
    int hoveredIndex() const { return _hovered; }
    void setHovered(int index);
    PhotoThumbCache *thumbs() const { return _thumbs; }

signals:
    void tickClicked(int index);
    void remarkClicked(int index);
    void openClicked(int index);
    // Scrolled to the far end (not at the start).
    void reachedEnd();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void _relayout();
    void _paintTile(QPainter &p, int index, const QRectF &tile, bool hovered, const QPixmap &picture);
    QPixmap _tilePixmap(int index, QSize size, int pixels);

    // About four screens of drawn tiles.
    static constexpr int kTileCacheKilobytes = 32 * 1024;
    QCache<QString, QPixmap> _tiles;

    OnsitePhotos _photos;
    QStringList _urls;
    bool _topSpacing = true;
    bool _remarkButton = false;
    Layout _layout;
    PhotoThumbCache *_thumbs;
    int _hovered = -1;
    qreal _grow = 0; // 0 to 1 of the hovered tile's growth
    QVariantAnimation *_growth;
};

} // namespace vantrel
