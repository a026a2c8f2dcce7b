#pragma once

#include "controller/project_group/project_group_controller.h"
#include "platform/registry.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel {

class ReadFailedView;
class TagFilterBar;

class ProjectGroupItem;

// The home page's "团体选片": the author filter, the search over groups
// and member projects, the project-tag chips, the group projects by month
// of creation with the creation tile, and the creation of a group (its
// tiles and Ctrl+N). All state is ProjectGroupController's: the pane finds
// the registered one (the home page's row leases it) or leases its own.
class ProjectGroupPane : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectGroupPane(QWidget *parent = nullptr);
    ~ProjectGroupPane() override;

    ProjectGroupController *controller() const { return _controller; }
    QScrollArea *list() const { return _scroll; }

    // (width - 265) div 364 columns of cards for a window this wide.
    static int getCrossCount(int windowWidth);
    static int cardWidth(int windowWidth);

    // The creation flow: the dialog, then the group's page while the pane is shown.
    void showContentDialog();
    void refresh();
    void showGroupTipsDialog();

    enum class Content
    {
        blank,
        notFound,
        createFirst,
        list,
        failed, // the read failed and nothing from an earlier one is shown
    };
    Content content() const;
    // The cards shown, in list order.
    QList<ProjectGroupItem *> cards() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_buildToolRow();
    QWidget *_buildEmpty(bool notFound);
    void _sync();
    void _syncList();

    Lease<ProjectGroupController> _lease;
    QPointer<ProjectGroupController> _controller;
    QComboBox *_author = nullptr;
    TagFilterBar *_tagBar = nullptr;
    QLabel *_resultLine = nullptr;
    QStackedWidget *_stack = nullptr;
    ReadFailedView *_failed = nullptr;
    QLabel *_notFoundText = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_listBody = nullptr;
    QVBoxLayout *_listLayout = nullptr;
    QHash<qint64, ProjectGroupItem *> _cards;
    QString _shownList;
};

} // namespace vantrel
