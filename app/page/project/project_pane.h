#pragma once

#include "controller/project/project_controller.h"
#include "platform/registry.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QStandardItemModel;

namespace vantrel {

class ReadFailedView;
class TagFilterBar;

class ProjectGridView;
class ProjectMonthModel;

// The home page's "标准选片": the status and author filters, the search box
// with its suggestions, the project-tag chips, the projects grouped by month
// in one grid and the creation of a standard project (its tiles and Ctrl+N).
// All state is ProjectController's: the pane finds the registered one (the
// home page's row leases it) or leases its own. FastProjectPane is the same
// pane over the fast projects.
class ProjectPane : public QWidget
{
    Q_OBJECT
public:
    // The controller a pane shows and the lease it holds on it (empty when
    // the home page's row leased it).
    struct Source
    {
        ProjectController *controller = nullptr;
        ControllerLease lease;
    };

    explicit ProjectPane(QWidget *parent = nullptr);
    ~ProjectPane() override;

    ProjectController *controller() const { return _controller; }
    ProjectGridView *grid() const { return _grid; }
    QLineEdit *searchBox() const { return _search; }

    // Opens the creation dialog; a created project's page follows.
    void startCreation();
    // "刷新" of the tool row.
    void refresh();
    // The search box's suggestion chosen.
    void chooseSuggestion(const QString &name);

    // What the content area shows now.
    enum class Content
    {
        blank,
        notFound,
        createFirst,
        grid,
        failed, // the read failed and nothing from an earlier one is shown
    };
    Content content() const;

protected:
    // The pane of the source's kind of project (its projectType).
    ProjectPane(Source source, const QString &objectName, QWidget *parent);

    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_buildToolRow();
    QWidget *_buildNotFound();
    QWidget *_buildCreateFirst();
    void _sync();
    void _syncColumns();

    ControllerLease _lease;
    QPointer<ProjectController> _controller;
    QComboBox *_status = nullptr;
    QComboBox *_author = nullptr;
    QLineEdit *_search = nullptr;
    QCompleter *_completer = nullptr;
    QStandardItemModel *_names = nullptr;
    TagFilterBar *_tagBar = nullptr;
    QLabel *_resultLine = nullptr;
    QStackedWidget *_stack = nullptr;
    ReadFailedView *_failed = nullptr;
    QLabel *_notFoundText = nullptr;
    ProjectMonthModel *_model = nullptr;
    ProjectGridView *_grid = nullptr;
    QStringList _shownNames;
};

} // namespace vantrel
