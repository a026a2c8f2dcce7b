#pragma once

#include "controller/tools/delete_tool_controller.h"
#include "page/tools/local_tool_page.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

class QPushButton;

namespace vantrel {

// "删废片工具": the photos of a folder and its subfolders in a grid; the
// rejects marked there (or in the viewers) are deleted in one go together
// with the files of the same base name beside them. The page owns its
// DeleteToolController: closing it drops the marks.
class DeleteToolPage : public LocalToolPage
{
    Q_OBJECT
public:
    explicit DeleteToolPage(QWidget *parent = nullptr);
    ~DeleteToolPage() override;

    static QString routeName() { return QStringLiteral("deleteToolPage"); }
    // The viewers' routes (argument "index": the position to start at).
    static QString galleryRoute() { return QStringLiteral("toolPhotoGallery"); }
    static QString selectedGalleryRoute() { return QStringLiteral("selectedOfDelGallery"); }

    DeleteToolController *controller() const { return _lease.get(); }

    void reselectFolder();
    DialogHandle confirmDelete();

protected:
    QWidget *startScreen() override;
    QWidget *noDataScreen() override;
    void addSourceWidgets(QHBoxLayout *row) override;
    void addActionWidgets(QHBoxLayout *row) override;
    void refreshPieces() override;
    bool viewSwitchFirst() const override { return false; }
    // The photos listed: a deletion leaves the total count as it was.
    int allPhotosCount() const override;
    void closeRequested() override;
    void openViewer(bool selectedOnly, int position) override;

private:
    void _choose();

    Lease<DeleteToolController> _lease;
    QPushButton *_folder = nullptr;
    QPushButton *_delete = nullptr;
};

} // namespace vantrel
