#pragma once

#include "controller/tools/compress_tool_controller.h"
#include "page/tools/batch_tool_dialog.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QList>

class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace vantrel {

class MyDropDownButton;
class PhotoNumberBox;
class PhotoSizeBox;

// "批量压缩": the photos on the left (an import box and drop target while
// the batch is empty, a grid of tiles with their progress after), the
// settings and the actions on the right. The body leases the tool's
// controller for as long as it is open.
class CompressToolDialog : public LeasedBatchToolDialog<CompressToolController>
{
    Q_OBJECT
public:
    explicit CompressToolDialog(QWidget *parent = nullptr);
    ~CompressToolDialog() override;

    static DialogHandle open(QWidget *context);

    QPushButton *startButton() const { return _foot.start; }
    QPushButton *viewButton() const { return _foot.done; }
    // One tile per photo; its "status" property is the photo's status.
    QList<QWidget *> tiles() const { return _tiles; }

    void pressStart();
    void pressClose() override;
    void confirmDelete(int index);

protected:
    bool takesDrop() const override;
    void addPhotos(const QStringList &files) override;

private:
    void _addSizeSettings(QVBoxLayout *settings);
    void _addParallelSettings(QVBoxLayout *settings);
    void _sync();
    void _syncTile(int index);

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
};

} // namespace vantrel
