#pragma once

#include <QList>
#include <QListView>
#include <QString>

#include <functional>

class QAbstractAnimation;
class QPropertyAnimation;
class QImage;

namespace vantrel {

class PhotoStripModel;
class PhotoThumbCache;

// One thumbnail of the strip: the photo's address and whether it carries
// the green dot of a customer's pick.
struct PhotoStripItem
{
    QString url;
    bool marked = false;
    // Ticked for comparison (drawn only where the strip shows compare boxes).
    bool compared = false;
};

// The strip of thumbnails under a large photo: 80 x 70 each with 5 between
// them, the image fitted from the photo grids' thumbnail cache (so the grid
// and the strip share what was fetched and decoded), the current one
// outlined in white. A click asks for that photo (`activatedAt`); scrolling to the far
// end asks for more (`reachedEnd`). The viewer and the on-site galleries
// share it.
class PhotoThumbnailStrip : public QListView
{
    Q_OBJECT
public:
    static constexpr int kThumbWidth = 80;
    static constexpr int kThumbHeight = 70;
    static constexpr int kGap = 5;
    static constexpr int kHeight = 86;
    // The tiles keep off the ends of the strip's rounded panel.
    static constexpr int kEndInset = 8;
    static constexpr int kGlideMs = 300;

    // `thumbs` none: the grids' shared cache.
    explicit PhotoThumbnailStrip(QWidget *parent = nullptr, PhotoThumbCache *thumbs = nullptr);
    ~PhotoThumbnailStrip() override;

    // A longer list that begins with the present one is appended in place
    // (the scroll position stays); any other replaces it.
    void setItems(const QList<PhotoStripItem> &items);
    int itemCount() const;
    void setCurrent(int index);
    int current() const { return _current; }
    PhotoThumbCache *thumbs() const { return _thumbs; }

    // The offset that brings the thumbnail to about the middle of a window
    // `viewWidth` wide: 85 x index - 5 - viewWidth / 2 + 40, kept in range.
    int offsetFor(int index, int viewWidth) const;
    // Scrolls there, gliding (300 ms, ease-out) or at once.
    void scrollToIndex(int index, int viewWidth, bool needAnimation = true);

    // Where the pictures come from when they are not addresses of the image
    // cache (local files): the picture of an item's key, null until ready;
    // call refreshPictures when more are ready.
    using PictureSource = std::function<QImage(const QString &key)>;
    void setPictureSource(PictureSource source);
    const PictureSource &pictureSource() const { return _pictureSource; }
    void refreshPictures();

    // Compare boxes at the thumbnails' top right: shown under the pointer on
    // every thumbnail but the current one, or on all of them while `always`.
    // A click on a box asks `compareToggledAt` instead of `activatedAt`.
    void setCompareBoxes(bool enabled, bool always);
    bool compareBoxShown(int index, bool hovered) const;
    static QRect compareBoxRect(const QRect &thumbnail);
    QRect thumbnailRect(int index) const;

signals:
    void activatedAt(int index);
    void compareToggledAt(int index);
    void reachedEnd();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    PhotoStripModel *_model;
    QPropertyAnimation *_glide;
    int _current = -1;
    PhotoThumbCache *_thumbs;
    PictureSource _pictureSource;
    bool _compareBoxes = false;
    bool _compareAlways = false;
    QPoint _pressAt;
};

} // namespace vantrel
