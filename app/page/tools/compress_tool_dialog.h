#pragma once

#include "controller/tools/compress_tool_controller.h"
#include "page/tools/batch_tool_views.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace vantrel {

class MyDropDownButton;
class PhotoNumberBox;
class PhotoSizeBox;

// "批量压缩": the photos on the left (an import box and drop target while
// the batch is empty, a grid of tiles with their progress after), the
// settings and the actions on the right. The body leases the tool's
// controller for as long as it is open.
class CompressToolDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CompressToolDialog(QWidget *parent = nullptr);
    ~CompressToolDialog() override;

    static DialogHandle open(QWidget *context);

    CompressToolController *controller() const { return _lease.get(); }
    QLabel *titleLabel() const { return _title; }
    QPushButton *startButton() const { return _foot.start; }
    QPushButton *viewButton() const { return _foot.done; }
    // The end of a run: what failed, and each failed photo with why.
    QLabel *summaryLabel() const { return _foot.summary; }
    QListWidget *failureList() const { return _foot.failures; }
    QPushButton *closeButton() const { return _close; }
    // One tile per photo; its "status" property is the photo's status.
    QList<QWidget *> tiles() const { return _tiles; }

    void takeDroppedPaths(const QStringList &paths);
    void pressStart();
    void pressClose();
    void confirmDelete(int index);

private:
    void _sync();
    void _syncTile(int index);

    Lease<CompressToolController> _lease;
    QLabel *_title = nullptr;
    QStackedWidget *_area = nullptr;
    QWidget *_grid = nullptr;
    QGridLayout *_gridLayout = nullptr;
    QList<QWidget *> _tiles;
    QLabel *_count = nullptr;
    MyDropDownButton *_quality = nullptr;
    QLabel *_qualityText = nullptr;
    QSlider *_sizeSlider = nullptr;
    QLabel *_sizeText = nullptr;
    PhotoSizeBox *_sizeBox = nullptr;
    QSlider *_parallelSlider = nullptr;
    QLabel *_parallelText = nullptr;
    PhotoNumberBox *_parallelBox = nullptr;
    QWidget *_folder = nullptr;
    QLabel *_folderText = nullptr;
    BatchToolViews::RunFoot _foot;
    QPushButton *_close = nullptr;
};

} // namespace vantrel
