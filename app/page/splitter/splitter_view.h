#pragma once

#include "model/photo_item.h"

#include <QListView>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantrel {

class SplitterModel;
class SplitterGridModel;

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

// The whole working area of a splitter below its title bar: the groups
// with their boxes, the waiting photos and the group photos, each under a
// header that stays pinned at the top while its section scrolls under it,
// the marking bars, and the dialogs of the grouping gestures and of the
// group menu. Rebuilt from the model at each change.
class SplitterView : public QScrollArea
{
    Q_OBJECT
public:
    struct Options
    {
        QString groupsAction;           // "批量创建子项目" / "批量创建文件夹"
        std::function<void()> onGroupsAction;
        // The more-menu of a box holds only "预览".
        bool readOnlyGroups = false;
    };

    SplitterView(SplitterModel *model, Options options, QWidget *parent = nullptr);
    ~SplitterView() override;

    SplitterPhotoGrid *waitGrid() const { return _grids[0]; }
    SplitterPhotoGrid *multipleGrid() const { return _grids[1]; }
    QWidget *groupsHeader() const { return _headers[0]; }
    QWidget *header(int section) const { return _headers[section]; }
    QList<QWidget *> groupBoxes() const { return _boxes; }

    // The group operations of the gestures and menus.
    void createGroup(bool multiple, int row);
    void moveToGroups(bool multiple, int row);
    void renameGroup(const PhotoGroupPtr &group);
    void copyGroup(const PhotoGroupPtr &group);
    void copyGroupByNames(const PhotoGroupPtr &group);
    void previewGroup(const PhotoGroupPtr &group);
    void confirmMarks();
    void scrollToMultiple();
    // Switches the grouping mode and shows its notice over the window.
    void switchMode(int mode);
    // The title bar of a splitter page, 44 high: the close button (at the
    // left or at the right end), the title, a drag area, the extra widget
    // at the right, and the switch "快速分组" / "点选分组" centred while the
    // main list holds photos.
    QWidget *titleBar(const QString &title, bool closeAtLeft, std::function<void()> onClose, QWidget *extra = nullptr);

    // What both splitter pages share: the page's look, the import progress
    // ("正在导入...(n/m)" under a bar 300 wide), showing it, and closing.
    static void preparePage(QWidget *page, const QString &objectName);
    static QWidget *importProgress(QProgressBar *&bar, QLabel *&text);
    static void showProgress(QProgressBar *bar, QLabel *text, int done, int total);
    static void closePage(QWidget *page);

    // A group box (150 x 154): the stacked cover, the count badge and the
    // name, a click on the cover previews, the more-menu holds the group
    // operations of `view`, or only "预览" without one (read-only form).
    static QWidget *groupBox(SplitterModel *model, const PhotoGroupPtr &group, SplitterView *view);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _rebuild();
    void _relayout();
    void _pin();
    void _showHint(SplitterPhotoGrid *grid, int row);
    QWidget *_markingBar(bool multiple);
    void _fillHeader(int section);

    SplitterModel *_model;
    Options _options;
    QWidget *_content = nullptr;
    QWidget *_headers[3] = {};   // groups, waiting, group photos
    QLabel *_titles[3] = {};
    QWidget *_headerRight[3] = {};
    QWidget *_dividers[2] = {};
    QWidget *_boxArea = nullptr;
    SplitterPhotoGrid *_grids[2] = {};
    QList<QWidget *> _boxes;
    QList<int> _sectionTops;     // per header: top of its placeholder
    QList<int> _sectionEnds;
    QWidget *_hint = nullptr;
    QPointer<QWidget> _notice;
};

} // namespace vantrel
