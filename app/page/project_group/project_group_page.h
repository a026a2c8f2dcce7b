#pragma once

#include "controller/project_group/project_group_detail_controller.h"
#include "model/project_group.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;

namespace vantrel {

class ReadFailedView;

class GroupTitleBar;
class ProjectItem;

// The full-window page of one group project, pushed on the root
// navigator: the title bar, the status filter and name search over the
// member projects, their count and photo total, the member grid (drag a
// card to reorder; the leading tile creates members), the group tools
// and, over the grid's corner, "批量分片" and "批量上传精修". Files and
// folders dropped on it become new members through the photo splitter.
// The page owns the group's detail controller (under "id-" + the id).
class ProjectGroupPage : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectGroupPage(const ProjectGroup &group, QWidget *parent = nullptr);
    ~ProjectGroupPage() override;

    // Pushes the page of this group; false when no navigator is installed.
    static bool open(const ProjectGroup &group);
    static QString routeName();
    static QString groupArgument();
    // (width - 20) div 240 columns, at least one.
    static int columnsFor(int width);

    ProjectGroupDetailController *controller() const { return _controller; }
    GroupTitleBar *titleBar() const { return _titleBar; }
    QList<ProjectItem *> cards() const;
    QWidget *bottomTools() const { return _bottom; }
    QLineEdit *searchBox() const { return _search; }
    QComboBox *statusBox() const { return _statusBox; }
    QLabel *summaryLine() const { return _summary; }
    bool projectDetailOpen() const { return _projectDetailOpen; }

    enum class Content
    {
        loading,
        empty,
        notFound,
        grid,
        // No read of the members succeeded: the failure and "重新加载".
        failed,
    };
    Content content() const;

    // The creation menu at a point of the page (needs "manageDraft").
    void showUploadMenu(const QPoint &at);
    void chooseFolder();
    void choosePhotos();
    void createDirectly();
    // Files or folders dropped on the page.
    void dropPaths(const QStringList &paths);
    // The bottom tools: kind 1 "批量分片", 2 "批量上传精修".
    void runBottomTool(int kind);
    DialogHandle showNotCompleteTips(int count, int kind);
    // The chosen retouched files: matched to the members' picks, then the
    // upload dialog (needs "manageFinal").
    void showUploadingDialog(const QStringList &files);
    // The card dragged from one place of the member list to another.
    void dragCard(int from, int to);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Back from a member's page: the grid fits the width it has now.
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildHeader();
    QWidget *_buildEmpty(bool notFound);
    void _sync();
    void _syncGrid();
    void _placeBottom();
    void _raiseBottom();
    void _openSplitter(const GroupPhotoCollection &photos);
    // The right, or the refusal shown on the page.
    bool _may(PermissionKey key);
    bool _mayCreate();
    // The right to upload finals, asked before the files are chosen.
    bool _mayUploadFinals();
    void _finalUploadSource();

    ProjectGroup _group;
    Lease<ProjectGroupDetailController> _lease;
    QPointer<ProjectGroupDetailController> _controller;
    GroupTitleBar *_titleBar = nullptr;
    QStackedWidget *_stack = nullptr;
    QComboBox *_statusBox = nullptr;
    QLineEdit *_search = nullptr;
    QLabel *_summary = nullptr;
    QLabel *_notFoundText = nullptr;
    QScrollArea *_scroll = nullptr;
    ReadFailedView *_failed = nullptr;
    QWidget *_bottom = nullptr;
    QString _shownGrid;
    bool _projectDetailOpen = false;
    quint64 _detailOpenCallback = 0;
    // A card being dragged: its index and where the press was.
    int _dragFrom = -1;
    QPoint _pressAt;
    bool _dragging = false;
};

} // namespace vantrel
