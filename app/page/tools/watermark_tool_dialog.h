#pragma once

#include "controller/tools/watermark_tool_controller.h"
#include "page/tools/batch_tool_dialog.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel {

class MyNumberBox;
class ProgressRing;
class WatermarkPhotoView;

// "批量加水印": the batch (an import box and drop target while empty, then
// the thumbnails, the current photo's preview and its delete button), and
// on the right the mark's settings, the layout, the destination and the
// export. The body leases the tool's controller for as long as it is open.
class WatermarkToolDialog : public LeasedBatchToolDialog<WatermarkToolController>
{
    Q_OBJECT
public:
    explicit WatermarkToolDialog(QWidget *parent = nullptr);
    ~WatermarkToolDialog() override;

    static DialogHandle open(QWidget *context);

    WatermarkPhotoView *preview() const { return _preview; }
    QLineEdit *textEdit() const { return _textEdit; }
    QLineEdit *colourEdit() const { return _colourEdit; }
    QPushButton *exportButton() const { return _foot.start; }
    QPushButton *resultButton() const { return _foot.done; }
    QLabel *progressLabel() const { return _foot.progress; }
    QList<QWidget *> thumbnails() const { return _thumbs; }

    void pressExport();
    void pressClose() override;

protected:
    bool takesDrop() const override;
    void addPhotos(const QStringList &files) override;

private:
    // The parts of the dialog, in the order they are made.
    QWidget *_photoStrip();
    QWidget *_shownPhoto();
    QHBoxLayout *_typeTabs();
    QWidget *_textSettings();
    QWidget *_imageSettings();
    QHBoxLayout *_layoutChoice();
    void _sync();
    QWidget *_slideRow(const QString &title, int min, int max, const QString &unit, int (WatermarkToolController::*get)() const,
                       void (WatermarkToolController::*set)(int));

    QVBoxLayout *_thumbColumn = nullptr;
    QList<QWidget *> _thumbs;
    QPushButton *_addPhotos = nullptr;
    QLabel *_photoName = nullptr;
    QLabel *_photoIndex = nullptr;
    WatermarkPhotoView *_preview = nullptr;
    QPushButton *_delete = nullptr;
    QPushButton *_tabs[2] = {};
    QStackedWidget *_typeSettings = nullptr;
    QLineEdit *_textEdit = nullptr;
    QList<QPushButton *> _swatches;
    QLabel *_colourSwatch = nullptr;
    QLineEdit *_colourEdit = nullptr;
    QPushButton *_imageButton = nullptr;
    QRadioButton *_layouts[2] = {};
    QList<QWidget *> _locked;
    QList<std::function<void()>> _refreshers;
};

} // namespace vantrel
