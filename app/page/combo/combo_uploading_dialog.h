#pragma once

#include "model/combo.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QWidget>

class QLabel;
class QListView;
class QSlider;
class QSpinBox;
class QComboBox;
class QThreadPool;
class QVBoxLayout;

namespace vantrel {

class PhotoComboUploadController;
class PhotoPortUploadController;
class Portfolio;
class ShowcaseUploadController;

// The package's upload dialog: the chosen files as thumbnails (decoded
// 200 pixels wide in workers of its own, for the cells in sight), the quality and the
// largest size, and "立即上传". Its upload controller is leased under the
// package's tag while it is open.
class ComboUploadingDialog : public QWidget
{
    Q_OBJECT
public:
    ComboUploadingDialog(const Combo &combo, const QStringList &files, QWidget *parent = nullptr);
    // The portfolio's: its controller under the portfolio's tag. Both show
    // the first file's picture beside the counts.
    ComboUploadingDialog(const Portfolio &portfolio, const QStringList &files, QWidget *parent = nullptr);
    ~ComboUploadingDialog() override;

    static DialogHandle open(QWidget *context, const Combo &combo, const QStringList &files);
    static DialogHandle open(QWidget *context, const Portfolio &portfolio, const QStringList &files);

    ShowcaseUploadController *controller() const { return _controller; }
    // The thumbnail of a file cut to its tile's square, asked for when its cell is painted.
    QImage thumbnail(const QString &path);
    // How many pictures decode at a time: one processor is left to the window.
    static int decoderCount();
    void requestClose();
    void removeAt(int index);

private:
    static DialogHandle _show(QWidget *context, ComboUploadingDialog *dialog);
    void _build();
    // The grid of the chosen files, and the side's settings.
    void _makeGrid();
    void _addQualityRow(QVBoxLayout *side);
    void _addSizeRows(QVBoxLayout *side);
    void _sync();
    void _syncFirst();

    Lease<PhotoComboUploadController> _lease;
    Lease<PhotoPortUploadController> _portLease;
    ShowcaseUploadController *_controller = nullptr;
    QLabel *_first = nullptr;
    QHash<QString, QImage> _firstThumbs;
    QListView *_grid = nullptr;
    QLabel *_count = nullptr;
    QComboBox *_quality = nullptr;
    QSlider *_slider = nullptr;
    QSpinBox *_spin = nullptr;
    QLabel *_sliderLabel = nullptr;
    QHash<QString, QImage> _thumbs;
    QSet<QString> _pending;
    // The decoding workers of this dialog's pictures (see _build).
    QThreadPool *_decoders = nullptr;
};

} // namespace vantrel
