#pragma once

#include "controller/tools/filter_tool_controller.h"
#include "page/tools/filter_dialog_base.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

namespace vantrel {

class Project;

// The extraction tool "快速分片": opened from the dashboard (names imported
// here, from a text file, a folder, photo files or a drop), from a project's
// picks (tagged "id-" + the project id) or from the pick tool's selection.
class FilterToolDialog : public FilterDialogBase
{
    Q_OBJECT
public:
    explicit FilterToolDialog(FilterToolController::Inputs inputs = {}, QWidget *parent = nullptr);
    ~FilterToolDialog() override;

    // The three ways in: the dashboard (Esc closes it), a project's picks
    // and the pick tool's selection with its folder (Esc does not).
    static DialogHandle open(QWidget *context);
    static DialogHandle openForProject(QWidget *context, const Project &project, const QList<PhotoDraft> &photos);
    static DialogHandle openForPicks(QWidget *context, const LocalPhotoList &photos, const QString &folder);

    FilterToolController *controller() const { return _lease.get(); }
    // The import screen's actions.
    void toImportText();
    void toImportFolder();
    void toImportPhotos();
    // A drop on the import screen.
    void dropPaths(const QStringList &paths);

protected:
    QWidget *makeImportScreen() override;
    bool showsPanes() const override;
    bool hasPhotoList() const override;
    void refresh() override;

private:
    void _showTips();

    Lease<FilterToolController> _lease;
    QWidget *_reset = nullptr;
};

} // namespace vantrel
