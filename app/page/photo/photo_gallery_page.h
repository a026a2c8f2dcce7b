#pragma once

#include "controller/photo/photo_gallery_controller.h"
#include "page/photo/photo_viewer_base.h"
#include "platform/registry.h"

#include <QPointer>

class QLabel;
class QToolButton;

namespace vantrel {

class PhotoDetailsPanel;
class PhotoThumbnailStrip;
class PhotoZoomView;

// The full-window viewer of one kind of a project's photos, pushed on the
// root navigator by a photo tab: the title bar with the place, the position
// and the actions, the large zoomable photo with its arrows, the strip of
// thumbnails and, while open, the file details at the right. Esc closes it.
class PhotoGalleryPage : public PhotoViewerBase
{
    Q_OBJECT
public:
    explicit PhotoGalleryPage(PhotoGalleryArgs args, QWidget *parent = nullptr);
    ~PhotoGalleryPage() override;

    // What the photo tabs call: pushes the viewer of these photos on the
    // root navigator; false when there is no navigator or nothing to show.
    static bool open(const PhotoGalleryArgs &args);
    static QString routeName();
    static QString argsArgument();

    PhotoGalleryController *controller() const { return _controller; }
    PhotoZoomView *zoomView() const { return _zoom; }
    PhotoThumbnailStrip *strip() const { return _strip; }
    PhotoDetailsPanel *detailsPanel() const { return _details; }
    QLabel *titleLabel() const { return _title; }
    bool isShowInfo() const { return _showInfo; }
    void setShowInfo(bool shown);

    void stepToThumbnail(int index);
    // The confirmation, then the deletion of the photo on view.
    void askDelete();
    void toggleRecommend();
    void toggleLock();
    void zoom(bool in) override;

    QToolButton *prevArrow() const { return _prev; }
    QToolButton *nextArrow() const { return _next; }
    QToolButton *recommendButton() const { return _recommend; }
    QToolButton *lockButton() const { return _lock; }
    QToolButton *deleteButton() const { return _delete; }
    QToolButton *zoomInButton() const { return _zoomIn; }
    QToolButton *zoomOutButton() const { return _zoomOut; }

protected:
    int photoCount() const override { return _controller ? _controller->count() : 0; }
    int photoIndex() const override { return _controller ? _controller->currentIndex() : 0; }
    void stepTo(int index) override;
    void loadMore(std::function<void()> done) override;
    void viewerKey(QKeyEvent *event) override;
    void firstShown() override;

private:
    QWidget *_makeTitleBar();
    void _update();
    void _answered(WriteEnding ending);

    Lease<PhotoGalleryController> _lease;
    QPointer<PhotoGalleryController> _controller;
    QLabel *_title = nullptr;
    QToolButton *_infoToggle = nullptr;
    QToolButton *_recommend = nullptr;
    QToolButton *_lock = nullptr;
    QToolButton *_delete = nullptr;
    QToolButton *_zoomOut = nullptr;
    QToolButton *_zoomIn = nullptr;
    PhotoZoomView *_zoom = nullptr;
    QToolButton *_prev = nullptr;
    QToolButton *_next = nullptr;
    PhotoThumbnailStrip *_strip = nullptr;
    PhotoDetailsPanel *_details = nullptr;
    bool _showInfo = false;
};

} // namespace vantrel
