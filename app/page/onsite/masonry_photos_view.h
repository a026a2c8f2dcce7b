#pragma once

#include "controller/onsite/project_local_select_controller.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QPixmap>
#include <QList>
#include <QRectF>

#include <functional>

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
        qreal tallest = 0; // the highest tile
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
    void _paintTile(QPainter &p, int index, const QRect &cell, bool hovered, const QPixmap &picture);
    void _paintBottomText(QPainter &p, const PhotoDraft &photo, const QRect &cell);
    // The marks laid over the tiles (ticks, chips, bands, ribbon, corners),
    // each drawn once into a small picture of its own that every tile with
    // the same mark copies.
    QPixmap _sprite(const QString &key, QSizeF size, const std::function<void(QPainter &)> &draw);

    // The marks every tile may carry, drawn for the present pixel ratio.
    struct Marks
    {
        qreal dpr = 0;
        QPixmap ticks[4]; // by picked + 2 x must-pick
        QPixmap ribbon;
        QPixmap corners[4]; // top left, top right, bottom left, bottom right
    };
    const Marks &_marksFor(qreal dpr);

    static constexpr int kSpriteKilobytes = 8 * 1024;
    QCache<QString, QPixmap> _sprites;
    Marks _marks;

    OnsitePhotos _photos;
    QStringList _urls;
    bool _topSpacing = true;
    bool _remarkButton = false;
    Layout _layout;
    QList<int> _prefetched; // by tile: the side last asked for ahead of showing
    std::pair<int, int> _reach{0, 0}; // the tiles looked at by the last paint, first and past the last
    PhotoThumbCache *_thumbs;
    int _hovered = -1;
    qreal _grow = 0; // 0 to 1 of the hovered tile's growth
    QVariantAnimation *_growth;
};

} // namespace vantrel
