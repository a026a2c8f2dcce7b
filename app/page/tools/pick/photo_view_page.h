#pragma once

#include "controller/tools/pick/local_photo.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace vantrel {
class ElidedLabel;

class LocalPhotoController;
class MyTitleBar;
class PhotoThumbnailStrip;
class PhotoZoomView;
class ViewerCheckToggle;
class ViewerCompareCell;
class ViewerImageLoader;

// The full-window viewer of a local culling tool's photos, pushed over the
// tool page: one photo at a time in a pan-and-zoom view with the strip of
// thumbnails, or two to four side by side for comparing. It holds
// positions and references only; the tool's controller owns the records and
// every change goes through it. Over all photos a select toggle flips the
// pick; over the selected photos only, it takes the photo out of the
// selection after a confirmation. The pick tool's viewers also open the
// tags and remark dialog.
class PhotoViewPage : public QWidget
{
    Q_OBJECT
public:
    enum class Tool { pick, del };

    struct Options
    {
        Tool tool = Tool::pick;
        // Only the selected photos (the controller's selected list).
        bool selectedOnly = false;
        int startIndex = 0;
    };

    static constexpr int kMaxCompare = 4;
    // Width asked for in a compare cell of the all-photos viewer and in the
    // single view of the selected viewer; 0 stands for the full size.
    static constexpr int kPartWidth = 2000;
    static constexpr int kThumbsShowDelayMs = 150;

    PhotoViewPage(LocalPhotoController *controller, Options options, QWidget *parent = nullptr);
    ~PhotoViewPage() override;

    // Pushes a viewer on the root navigator over the registered controller
    // of the tool; false without a navigator or controller.
    static bool open(Options options);
    // The page of a route: the viewer over the tool's registered controller.
    static QWidget *build(Tool tool, bool selectedOnly, const QVariantMap &arguments);
    static QString routeName(Tool tool, bool selectedOnly);
    static QString startArgument();

    int currentIndex() const { return _currentIndex; }
    qreal scale() const { return _scale; }
    bool showThumbs() const { return _showThumbs; }
    const LocalPhotoList &compareList() const { return _compare; }
    bool isEmptyScreen() const;
    bool isCompareView() const { return !_compare.isEmpty(); }
    // The photos the viewer goes through, read from the controller anew.
    LocalPhotoList photos() const;
    LocalPhotoPtr shownPhoto() const;

    void toNext();
    void toPrev();
    void zoom(bool in);
    void stepToThumbnail(int index);
    void checkToCompare(const LocalPhotoPtr &photo);
    void setShowThumbs(bool shown);
    // The select toggle of a photo: a flip over all photos, a confirmed
    // deselection over the selected ones.
    void toggleSelection(const LocalPhotoPtr &photo, QWidget *context);
    void openRemark(const LocalPhotoPtr &photo);
    void closePage();

    PhotoZoomView *zoomView() const { return _zoom; }
    PhotoThumbnailStrip *strip() const { return _strip; }
    QToolButton *prevArrow() const { return _prev; }
    QToolButton *nextArrow() const { return _next; }
    QToolButton *zoomInButton() const { return _zoomIn; }
    QToolButton *zoomOutButton() const { return _zoomOut; }
    QToolButton *editButton() const { return _edit; }
    QToolButton *thumbsToggle() const { return _thumbsToggle; }
    QToolButton *compareBackButton() const { return _back; }
    ViewerCheckToggle *selectToggle() const { return _select; }
    QLabel *positionLabel() const { return _position; }
    // The shown photo's name: cut in its middle before the tools.
    ElidedLabel *nameLabel() const { return _name; }
    QWidget *barTools() const { return _tools; }
    QLabel *compareLabel() const { return _compareText; }
    MyTitleBar *titleBar() const { return _titleBar; }
    QList<ViewerCompareCell *> compareCells() const { return _cells; }

signals:
    // The tags and remark dialog is asked for this photo.
    void remarkRequested(const vantrel::LocalPhotoPtr &photo);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_makeContent();
    // The parts of the content, in the order they are made.
    void _makeBarInfo();
    void _makeBarTools();
    void _makeCompareRow();
    QWidget *_makeImageArea(QWidget *parent);
    QWidget *_makeStripPanel(QWidget *parent);
    QWidget *_makeBottom(QWidget *parent);
    QWidget *_makeEmptyScreen();
    void _rebuild();
    void _rebuildCompare();
    void _placeOverlays();
    void _showPhoto(const LocalPhotoPtr &photo);
    void _updateZoomButtons();
    void _keyAction(int key, bool repeated);
    bool _check(const LocalPhotoPtr &photo, QWidget *context);
    void _deselect(const LocalPhotoPtr &photo, QWidget *context);
    void _deselected();

    QPointer<LocalPhotoController> _controller;
    Options _options;
    int _currentIndex = 0;
    qreal _scale = 1.0;
    bool _showThumbs = true;
    bool _scrolledOnce = false;
    bool _holdRebuild = false;
    LocalPhotoList _compare;
    QSet<int> _held;

    QStackedLayout *_stack = nullptr;
    QWidget *_content = nullptr;
    QWidget *_empty = nullptr;
    MyTitleBar *_titleBar = nullptr;
    QWidget *_info = nullptr;
    QLabel *_position = nullptr;
    QLabel *_badge = nullptr;
    ElidedLabel *_name = nullptr;
    QWidget *_tools = nullptr;
    QToolButton *_edit = nullptr;
    QToolButton *_zoomOut = nullptr;
    QToolButton *_zoomIn = nullptr;
    ViewerCheckToggle *_select = nullptr;
    QWidget *_compareRow = nullptr;
    QToolButton *_back = nullptr;
    QLabel *_compareText = nullptr;
    PhotoZoomView *_zoom = nullptr;
    ViewerImageLoader *_loader = nullptr;
    QWidget *_compareView = nullptr;
    QList<ViewerCompareCell *> _cells;
    QToolButton *_prev = nullptr;
    QToolButton *_next = nullptr;
    QWidget *_stripPanel = nullptr;
    PhotoThumbnailStrip *_strip = nullptr;
    QToolButton *_thumbsToggle = nullptr;
    QWidget *_bottomZoom = nullptr;
    QToolButton *_zoomOut2 = nullptr;
    QToolButton *_zoomIn2 = nullptr;
};

} // namespace vantrel
