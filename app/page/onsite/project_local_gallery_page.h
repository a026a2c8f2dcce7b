#pragma once

#include "controller/onsite/project_local_selected_controller.h"
#include "page/photo/photo_viewer_base.h"
#include "platform/registry.h"

#include <QPointer>

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;

namespace vantrel {

class PhotoThumbnailStrip;
class PhotoZoomView;
class ProgressRing;

// The large view of on-site picking, one photo at a time or up to four side
// by side: the title bar with the place, the help, tags and remark, zoom and
// the pick, the zoomable photo with its arrows, the strip of thumbnails and
// the bottom bar. Every key is taken; while comparing none acts. Only the
// photo on view and the compared ones come whole, asked at the size shown
// and in full once zoomed in; the neighbours are fetched ahead.
class OnsiteGalleryPage : public PhotoViewerBase
{
    Q_OBJECT
public:
    ~OnsiteGalleryPage() override;

    const Project &project() const { return _project; }
    int currentIndex() const { return _current; }
    qreal scale() const { return _scale; }
    const QList<qint64> &compareList() const { return _compare; }
    bool isComparing() const { return !_compare.isEmpty(); }
    bool thumbnailsShown() const { return _thumbsShown; }
    // The photos stepped through.
    virtual const OnsitePhotos &shown() const = 0;
    OnsitePhoto currentPhoto() const;

    void stepToThumbnail(int index);
    void zoom(bool in) override;
    void checkToCompare(const OnsitePhoto &photo);
    void endCompare();
    void toggleStrip();
    void openRemark(const OnsitePhoto &photo);
    // The pick toggle's click for this photo (a compare cell's or the title bar's).
    virtual void pickToggle(const OnsitePhoto &photo, bool fromCell) = 0;

    PhotoZoomView *zoomView() const { return _zoom; }
    PhotoThumbnailStrip *strip() const { return _strip; }
    QLabel *positionLabel() const { return _position; }
    QLabel *recommendLabel() const { return _recommend; }
    QLabel *compareLabel() const { return _compareText; }
    QToolButton *prevArrow() const { return _prev; }
    QToolButton *nextArrow() const { return _next; }
    QToolButton *zoomInButton() const { return _zoomIn; }
    QToolButton *zoomOutButton() const { return _zoomOut; }
    QPushButton *stripToggle() const { return _stripToggle; }
    QWidget *compareRow() const { return _compareRow; }

protected:
    OnsiteGalleryPage(Project project, int startIndex, bool thumbsShown, QWidget *parent);
    // Builds the screen; the subclass calls it once its controller is there.
    void build();
    int photoCount() const override { return int(shown().size()); }
    int photoIndex() const override { return _current; }
    void stepTo(int index) override;
    virtual bool animatedFirstScroll() const { return false; }
    // Whether the screen may show the photo at the current index yet.
    virtual bool isReady() const { return true; }
    void refresh();
    void setCurrent(int index) { _current = index; }
    void removeFromCompare(qint64 id);
    void rebuildCompare();
    // Shows the picks as the on-site page's controller changes them.
    void followPicks(ProjectLocalSelectController *select);
    // A picked must-pick photo keeps its pick: true, and the page says so.
    bool refusedAsMustPick(const PhotoDraft &photo);

    void keyPressEvent(QKeyEvent *event) override;
    void viewerKey(QKeyEvent *event) override;
    void firstShown() override;
    void placeArrows() override;

private:
    QWidget *_makeTitleBar();
    QWidget *_makeBottomBar();
    void _showZoomBounds();
    void _loadCurrent();
    void _prefetchAround();
    void _scrollStrip(bool animated = true);

    Project _project;
    int _current = 0;
    qreal _scale = 1.0;
    QList<qint64> _compare;
    bool _thumbsShown = true;
    QLabel *_position = nullptr;
    QLabel *_recommend = nullptr;
    QLabel *_name = nullptr;
    QWidget *_singleBar = nullptr;
    QWidget *_compareBar = nullptr;
    QLabel *_compareText = nullptr;
    QToolButton *_remark = nullptr;
    QToolButton *_zoomOut = nullptr;
    QToolButton *_zoomIn = nullptr;
    QAbstractButton *_pick = nullptr;
    PhotoZoomView *_zoom = nullptr;
    ProgressRing *_ring = nullptr;
    QToolButton *_prev = nullptr;
    QToolButton *_next = nullptr;
    QWidget *_compareRow = nullptr;
    PhotoThumbnailStrip *_strip = nullptr;
    QPushButton *_stripToggle = nullptr;
    QToolButton *_bottomZoomOut = nullptr;
    QToolButton *_bottomZoomIn = nullptr;
};

// The large view of the drafts of the on-site page, stepping through and
// extending that page's loaded list.
class ProjectLocalSelectGalleryPage : public OnsiteGalleryPage
{
    Q_OBJECT
public:
    ProjectLocalSelectGalleryPage(Project project, int startIndex, QWidget *parent = nullptr);

    static QString routeName();
    static bool open(const Project &project, int startIndex);

    const OnsitePhotos &shown() const override;
    void pickToggle(const OnsitePhoto &photo, bool fromCell) override;

protected:
    bool isLoadingMore() const override;
    void loadMore(std::function<void()> done) override;

private:
    QPointer<ProjectLocalSelectController> _select;
};

// The large view of the picks (for one tag or all), with its own
// controller leased for its lifetime; an unpick asks first, and the last
// unpick closes the page.
class ProjectLocalSelectedGalleryPage : public OnsiteGalleryPage
{
    Q_OBJECT
public:
    ProjectLocalSelectedGalleryPage(Project project, int startIndex, QString tagName, QWidget *parent = nullptr);

    static QString routeName();
    static bool open(const Project &project, int startIndex, const QString &tagName);

    ProjectLocalSelectedController *controller() const { return _lease.get(); }
    const OnsitePhotos &shown() const override;
    void pickToggle(const OnsitePhoto &photo, bool fromCell) override;
    // The unpick after the confirmation.
    void unpick(const OnsitePhoto &photo, bool fromCell);

protected:
    bool isLoadingMore() const override;
    void loadMore(std::function<void()> done) override;
    bool animatedFirstScroll() const override { return true; }
    bool isReady() const override;

private:
    void _changed();

    Lease<ProjectLocalSelectedController> _lease;
    bool _settled = false;
};

} // namespace vantrel
