#pragma once

#include "model/photo_item.h"
#include "page/splitter/splitter_photo_grid.h"

#include <QPointer>
#include <QScrollArea>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantrel {

class SplitterModel;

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
