#pragma once

#include "controller/photo/final_trailer_controller.h"
#include "controller/photo/photo_gallery_controller.h"
#include "platform/registry.h"
#include "widget/flyout/menu_flyout.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace vantrel {

class FinalController;
class LockedTipsBar;
class PhotoTabStates;
class PhotoGridView;
class ReadFailedView;
class PhotoTabController;
class ProjectDetailController;
class TrailerController;
class WaitSelectDrawer;

// What the drafts, picks, finals and trailers tabs share: the lock bar, a
// bar of the tab's own above the grid, the grid (with an upload cell in
// every tab but the picks) or the empty state, the floating tools, the
// drawer, the viewer, and for uploads the menu, the folder scan and the
// drop of files. The tab's controller is leased here unless the project
// page holds one.
class PhotoTabPane : public QWidget
{
    Q_OBJECT
public:
    ~PhotoTabPane() override;

    ControllerLease takeLease() { return std::move(_leaseHandle); }
    WaitSelectDrawer *drawer() const { return _drawer; }
    PhotoGridView *grid() const { return _grid; }
    QWidget *tools() const { return _tools; }
    LockedTipsBar *lockBar() const { return _lockBar; }
    // "loading", "empty" or "grid".
    QString state() const;

    // The upload menu, and its two ways: a folder (scanned for its images)
    // or files.
    void showUploadMenu(const QPoint &globalPos);
    void chooseFolder();
    void chooseFiles();
    void addFolder(const QString &path);
    void dropPaths(const QStringList &paths);
    virtual void showUploadingDialog(const QStringList &files);
    virtual void showRightClickMenu(int index, const QPoint &globalPos) = 0;
    void openViewer(int index);

protected:
    // The object names of the main column, the grid and the tools box, the
    // tools' height (0: as tall as their content), and whether the grid
    // takes the focus.
    struct Parts
    {
        QString main = QStringLiteral("photoTabMain");
        QString grid = QStringLiteral("photoTabGrid");
        QString tools = QStringLiteral("photoTabTools");
        int toolsHeight = 60;
        bool focusGrid = true;
    };

    PhotoTabPane(qint64 pid, PhotoViewerKind kind, QWidget *parent);
    // Builds the parts once the controller is known.
    void build(PhotoTabController *controller, ControllerLease lease);
    void build(PhotoTabController *controller, ControllerLease lease, const Parts &parts);
    virtual bool uploadAllowed() const { return false; }
    // The empty state, and the content of the floating tools.
    virtual QWidget *buildEmpty() = 0;
    virtual void buildTools(QWidget *box) = 0;
    virtual void update();
    // A bar above the grid, or none.
    virtual QWidget *buildHeader() { return nullptr; }
    // The count the viewer pages up to, and the picks' tag.
    virtual void fillViewerArgs(PhotoGalleryArgs &args) const = 0;

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The 236 tile with a plus and its text; a click opens the upload menu.
    QWidget *addTile(const QString &text, const QString &tileName = QStringLiteral("uploadTile"));
    // A centred symbol, title and line.
    static QWidget *emptyNotice(const QString &symbol, const QString &title, const QString &text);
    void placeTools();
    // The menu of a card, after a right click kept or made the selection.
    void openCardMenu(int index, const QPoint &globalPos, QList<MenuFlyoutItem> items);

    qint64 _pid;
    PhotoViewerKind _kind;
    ControllerLease _leaseHandle;
    QPointer<PhotoTabController> _tab;
    QPointer<ProjectDetailController> _detail;
    QWidget *_main = nullptr;
    LockedTipsBar *_lockBar = nullptr;
    QWidget *_header = nullptr;
    QStackedWidget *_states = nullptr;
    PhotoTabStates *_shownState = nullptr;
    PhotoGridView *_grid = nullptr;
    QWidget *_tools = nullptr;
    WaitSelectDrawer *_drawer = nullptr;
};

// The finals tab ("精修片"): the empty state by status, the upload cell's
// status check, and the delivery box ("确认交片", "当前已交片" and "取消交片").
class FinalPane : public PhotoTabPane
{
    Q_OBJECT
public:
    explicit FinalPane(qint64 pid, QWidget *parent = nullptr);
    FinalController *controller() const;
    void showRightClickMenu(int index, const QPoint &globalPos) override;

protected:
    bool uploadAllowed() const override;
    QWidget *buildEmpty() override;
    void buildTools(QWidget *box) override;
    void update() override;
    void fillViewerArgs(PhotoGalleryArgs &args) const override;

private:
    QPointer<FinalController> _controller;
    QStackedWidget *_emptyStates = nullptr;
    QPushButton *_submit = nullptr;
    QWidget *_delivered = nullptr;
};

// The trailers tab ("预告片"): the long-press switch, the copy into the
// drafts with its dialog, deletion and the cover.
class TrailerPane : public PhotoTabPane
{
    Q_OBJECT
public:
    explicit TrailerPane(qint64 pid, QWidget *parent = nullptr);
    TrailerController *controller() const;
    void showRightClickMenu(int index, const QPoint &globalPos) override;
    // The copy dialog for the selection, then the copy with the chosen action.
    void copyPhotos();

protected:
    bool uploadAllowed() const override;
    QWidget *buildEmpty() override;
    void buildTools(QWidget *box) override;
    QWidget *buildHeader() override;
    void update() override;
    void fillViewerArgs(PhotoGalleryArgs &args) const override;

private:
    QPointer<TrailerController> _controller;
    QPushButton *_copy = nullptr;
    QCheckBox *_save = nullptr;
};

// "复制到全部底片": how the chosen trailers go into the drafts, "直接复制"
// (1, chosen when it opens) or "复制并设为必选" (2). Closes with the action
// ("确定") or none ("取消", Esc, the close button).
//
// The customer may pick while it is open: "确定" reads the picks again and
// closes only on that answer. Every pick the copy would replace that was not
// named when the user chose is kept; the named ones are kept while
// "保留客户已选的底片" is checked. A failed read sends nothing: the error bar,
// and the failed state with "重新加载" in the dialog.
class CopyTipsDialog : public QWidget
{
    Q_OBJECT
public:
    using Picks = TrailerController::CopyPicks;
    using ReadPicks = std::function<void(QObject *context,
                                         std::function<void(std::optional<Picks>, const CallStatus &)> done)>;

    // `picked`: the customer's picks that the copy would replace, named in
    // the warning with the choice to keep them (on at first).
    explicit CopyTipsDialog(int count, const QStringList &picked = {}, ReadPicks readPicks = {},
                            QWidget *parent = nullptr);
    qint64 action() const;
    void setAction(qint64 action);
    // Whether the picks named are kept (their trailers not copied).
    bool keepsPicks() const;
    // What the fresh read at "确定" found: the trailers to leave out and the
    // picks as they were before the copy.
    const QStringList &keep() const { return _keepNow; }
    const QStringList &pickedBefore() const { return _pickedNow; }
    // "确定": reads the picks, then finishes with the action.
    void confirm();
    // Opens it on the context's page; `done` gets the action, or none, the
    // trailers to leave out and the picks before the copy.
    using Answer = std::function<void(std::optional<qint64> action, const QStringList &keep,
                                      const QStringList &pickedBefore)>;
    static void ask(QWidget *context, int count, const QStringList &picked, ReadPicks readPicks, Answer done);

signals:
    void finished(std::optional<qint64> action);

private:
    void _showPicked(const QStringList &picked);
    void _reload();
    // The failed state and the bar when the picks could not be read.
    bool _showFailed(const std::optional<Picks> &picks, const CallStatus &status);

    ReadPicks _readPicks;
    QButtonGroup *_choices;
    QLabel *_pickedNames = nullptr;
    QCheckBox *_keep = nullptr;
    ReadFailedView *_failed = nullptr;
    QPushButton *_confirm = nullptr;
    QStringList _shown;
    QStringList _keepNow;
    QStringList _pickedNow;
    bool _reading = false;
};

} // namespace vantrel
