#pragma once

#include "model/showcase_photo.h"
#include "page/photo/photo_viewer_base.h"

#include <QList>
#include <QMetaType>
#include <QSize>

class QLabel;
class QPushButton;

namespace vantrel {

class PhotoThumbnailStrip;
class PhotoZoomView;

// What a sample photo viewer opens with: whose photos (a portfolio's or a
// package's), the editor's photos at that moment, the one shown first and
// the stored photo count (shown as the total and never updated).
struct ShowcaseGalleryArgs
{
    bool portfolio = true;
    qint64 ownerId = 0;
    QList<ShowcasePhoto> photos;
    int start = 0;
    qint64 total = 0;
};

// The sample photo viewers of both editors: the photo large with zoom and
// pan, the strip of thumbnails, the details panel, keys, and deleting the
// shown photo. The viewer keeps its own copy of the list: pages of 50 are
// appended at the strip's end, on the last thumbnail and when moving onto
// the last photo, one fetch at a time.
class ShowcaseGalleryPage : public PhotoViewerBase
{
    Q_OBJECT
public:
    static constexpr int pageSize = 50;

    explicit ShowcaseGalleryPage(ShowcaseGalleryArgs args, QWidget *parent = nullptr);
    ~ShowcaseGalleryPage() override;

    static bool open(const ShowcaseGalleryArgs &args);
    static QString routeName();
    static QString argsArgument();
    // The pixel size in an address's last segment ("…-WxH-.jpg"): two
    // positive whole numbers, else 720 x 720.
    static QSize sizeOf(const QString &url);

    const QList<ShowcasePhoto> &photos() const { return _photos; }
    int currentIndex() const { return _current; }
    int scale() const { return _scale; }
    bool isFetching() const { return _fetching; }
    bool detailsOpen() const { return _detailsOpen; }
    PhotoZoomView *zoomView() const { return _zoom; }
    QLabel *positionLabel() const { return _position; }

    void choose(int index);
    void zoom(bool in) override;
    void loadMore(std::function<void()> done = {}) override;
    void toggleDetails();
    // Asks, removes the shown photo, refreshes the editor and the event.
    void deletePhoto();
    // After a good removal of `id`: out of the own list, the index kept valid.
    void removeFromList(qint64 id);
    // Leaves the route, or hides a viewer shown outside one.
    void closePage() override;

protected:
    int photoCount() const override { return int(_photos.size()); }
    int photoIndex() const override { return _current; }
    void stepTo(int index) override;
    void viewerKey(QKeyEvent *event) override;

private:
    void _sync();
    void _show();

    ShowcaseGalleryArgs _args;
    QList<ShowcasePhoto> _photos;
    int _current = 0;
    int _scale = 1;
    bool _fetching = false;
    bool _detailsOpen = false;
    QLabel *_position = nullptr;
    QLabel *_name = nullptr;
    QPushButton *_zoomIn = nullptr;
    QPushButton *_zoomOut = nullptr;
    QPushButton *_prev = nullptr;
    QPushButton *_next = nullptr;
    PhotoZoomView *_zoom = nullptr;
    PhotoThumbnailStrip *_strip = nullptr;
    QWidget *_details = nullptr;
    QLabel *_detailPicture = nullptr;
    QList<QLabel *> _detailValues;
    QWidget *_area = nullptr;
};

} // namespace vantrel

Q_DECLARE_METATYPE(vantrel::ShowcaseGalleryArgs)
