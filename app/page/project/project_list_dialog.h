#pragma once

#include "controller/project/project_list_controller.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <optional>

class QComboBox;

namespace vantrel {

class ProjectGridView;
class ProjectMonthModel;

// "项目列表": the studio's projects of one status, of every project type,
// grouped by creation month, in a dialog as large as the screen less 100.
// The body leases its ProjectListController for as long as it is open.
class ProjectListDialog : public QWidget
{
    Q_OBJECT
public:
    // `screen`: the size of the screen the dialog is shown on.
    ProjectListDialog(std::optional<int> status, QSize screen, QWidget *parent = nullptr);
    ~ProjectListDialog() override;

    // Opens the dialog over the context's page, sized by the context's screen.
    static DialogHandle open(QWidget *context, std::optional<int> status = std::nullopt);
    // The dialog's width and height on a screen of this size.
    static QSize dialogSize(QSize screen);

    ProjectListController *controller() const { return _lease.get(); }
    ProjectGridView *grid() const { return _grid; }
    QComboBox *statusBox() const { return _status; }

    void refresh();

private:
    void _sync();

    Lease<ProjectListController> _lease;
    QComboBox *_status = nullptr;
    QComboBox *_author = nullptr;
    ProjectMonthModel *_model = nullptr;
    ProjectGridView *_grid = nullptr;
};

} // namespace vantrel
