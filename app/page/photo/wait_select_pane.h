#pragma once

#include "platform/registry.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace vantrel {

class DraftFolderBar;
class LockedTipsBar;
class PhotoTabStates;
class PhotoGridView;
class ProjectDetailController;
class WaitSelectController;
class WaitSelectDrawer;

// The drafts tab ("全部底片", "全部照片" in a fast project): the photo area
// (lock bar, folder and order row, the grid or the empty tile, the quick
// extraction box) and the drawer. All state is the project's
// WaitSelectController, leased here unless the project page holds one.
class WaitSelectPane : public QWidget
{
    Q_OBJECT
public:
    // Where files to upload go (project id, folder id or none, the files):
    // the drafts upload dialog unless another opener is installed.
    using UploadOpener = std::function<void(QWidget *context, qint64 pid, std::optional<qint64> folderId,
                                            const QStringList &files)>;
    static void setUploadOpener(UploadOpener opener);

    explicit WaitSelectPane(qint64 pid, QWidget *parent = nullptr);
    ~WaitSelectPane() override;

    // The lease of a controller made here, for the project page to keep for
    // as long as it is open (switching tabs keeps the photos).
    ControllerLease takeLease() { return std::move(_lease); }
    WaitSelectDrawer *drawer() const { return _drawer; }

    WaitSelectController *controller() const;
    PhotoGridView *grid() const { return _grid; }
    DraftFolderBar *folderBar() const { return _folderBar; }
    LockedTipsBar *lockBar() const { return _lockBar; }
    // "loading", "empty" or "grid".
    QString state() const;

    // The image files among dropped paths: a folder gives its own images.
    static QStringList droppedImages(const QStringList &paths);
    // The text behind which a chosen folder is read.
    static QString loadingText(const QString &folder);

    void showUploadMenu(const QPoint &globalPos);
    void chooseFolder();
    void chooseFiles();
    void addFolder(const QString &path);
    void dropPaths(const QStringList &paths);
    void showUploadingDialog(const QStringList &files);
    void showRightClickMenu(int index, const QPoint &globalPos);
    void openViewer(int index);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildFolders();
    QWidget *_buildEmpty();
    QWidget *_buildBottomTools();
    void _update();
    void _updateOrder();
    void _placeTools();
    void _changeOrder(qint64 orderType, bool force);
    void _changeRecommendTop();

    qint64 _pid;
    Lease<WaitSelectController> _lease;
    QPointer<WaitSelectController> _controller;
    QPointer<ProjectDetailController> _detail;
    LockedTipsBar *_lockBar = nullptr;
    DraftFolderBar *_folderBar = nullptr;
    QComboBox *_order = nullptr;
    QPushButton *_reshuffle = nullptr;
    QCheckBox *_recommendTop = nullptr;
    QStackedWidget *_states = nullptr;
    PhotoTabStates *_shownState = nullptr;
    PhotoGridView *_grid = nullptr;
    QWidget *_tools = nullptr;
    QWidget *_main = nullptr;
    WaitSelectDrawer *_drawer = nullptr;
};

} // namespace vantrel
