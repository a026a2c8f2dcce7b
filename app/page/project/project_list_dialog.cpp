/*
 * Lays filter boxes and a refresh button over a month-grouped grid, all driven by one leased list
 * controller. A choice in a box goes to the controller, and its stateChanged comes back to set the
 * boxes, so the controller holds the truth about the filters. The opener sizes body and frame from
 * the same screen size, which keeps them matched.
 */
#include "page/project/project_list_dialog.h"

#include "page/project/project_cover_cache.h"
#include "page/project/project_grid_columns.h"
#include "page/project/project_grid_view.h"
#include "page/project/project_list_controls.h"
#include "page/project/project_list_refresh.h"
#include "page/project/project_month_model.h"
#include "widget/common_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vantrel {

// A 1920 x 1080 screen gives 1820 x 980. A side below 100 gives 0 rather than a negative size.
QSize ProjectListDialog::dialogSize(QSize screen)
{
    return QSize(std::max(0, screen.width() - 100), std::max(0, screen.height() - 100));
}

// An unset status starts the controller at 0. The lease is taken before the body runs, as the
// boxes and the grid are wired to its controller.
ProjectListDialog::ProjectListDialog(std::optional<int> status, QSize screen, QWidget *parent)
    : QWidget(parent), _lease(Registry::shared().leaseNew<ProjectListController>(status.value_or(0)))
{
    setObjectName(QStringLiteral("projectListDialog"));
    const QSize size = dialogSize(screen);
    setMinimumSize(size.width(), std::max(0, size.height() - 60));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 16, 30, 0);
    layout->setSpacing(16);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(12);
    ProjectListController *c = _lease.get();
    _status = ProjectListControls::statusBox(this, [c](int value) { c->changeStatus(value); });
    _author = ProjectListControls::authorBox(this, [c](int value) { c->changeAuthorStatus(value); });
    auto *refreshButton = ProjectListControls::button(QStringLiteral("\u21BB  刷新"), this);
    connect(refreshButton, &QPushButton::clicked, this, &ProjectListDialog::refresh);
    bar->addWidget(_status);
    bar->addWidget(_author);
    bar->addWidget(refreshButton);
    bar->addStretch();
    layout->addLayout(bar);

    _model = new ProjectMonthModel(this);
    // The columns are worked out from the full dialog width, not from the width left inside the
    // 30-wide side margins.
    _model->setColumns(ProjectGridColumns::forDialog(size.width()));
    ProjectGridView::Options options;
    options.showGroupTitle = true;
    _grid = new ProjectGridView(_model, &ProjectCoverCache::shared(), options, this);
    _grid->attach(c);
    layout->addWidget(_grid, 1);
    connect(c, &ProjectPagedList::stateChanged, this, &ProjectListDialog::_sync);
    // stateChanged tells of later changes, so the boxes are set once by hand to show the starting
    // status.
    _sync();
}

ProjectListDialog::~ProjectListDialog() = default;

DialogHandle ProjectListDialog::open(QWidget *context, std::optional<int> status)
{
    // The dialog is laid over the window, so "the screen" it fills is the
    // application window it is shown in.
    QScreen *screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    // A widget without a parent is its own window, so the screen size counts just when context is
    // null, and the fixed size when there is no screen either.
    const QSize screenSize = context && context->window() ? context->window()->size()
                             : screen                     ? screen->size()
                                                          : QSize(1920, 1080);
    auto *body = new ProjectListDialog(status, screenSize);
    const QSize size = dialogSize(screenSize);
    CommonDialogOptions options;
    options.title = QStringLiteral("项目列表");
    options.maxWidth = size.width();
    options.maxHeight = size.height();
    options.expandBody = true;
    options.showCloseButton = true;
    return ViewUtil::showMyDialog(context, new CommonDialog(body, options));
}

void ProjectListDialog::refresh()
{
    ProjectListRefresh::run(this, _lease.get());
}

// Box indexes equal the controller's values here, because the status box was filled with 0 to 6
// and the author box with 0 and 1. The clamp makes a status of 9 show the last item. Setting an
// index does not emit activated, so this does not loop back into the controller.
void ProjectListDialog::_sync()
{
    if (ProjectListController *c = _lease.get()) {
        _status->setCurrentIndex(std::clamp(c->status(), 0, 6));
        _author->setCurrentIndex(std::clamp(c->authorStatus(), 0, 1));
    }
}

} // namespace vantrel
