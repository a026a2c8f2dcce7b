#pragma once

#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QCache>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <optional>

class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QSlider;

namespace vantrel {

class PhotoSizeBox;
class PhotoUploadController;
class UploadFilesModel;

// The upload dialog of one kind of project photo (drafts, finals,
// trailers): the chosen files in a grid (remove one, or several in batch
// editing), the compression quality and size, and "立即上传", which hands
// the files to the upload queue through the kind's controller and closes.
// The controller is registered while the dialog is open.
class UploadingDialog : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { drafts, finals, trailers };
    static constexpr int kMaxWidth = 1000;
    static constexpr int kMaxHeight = 660;
    static constexpr int kColumnWidth = 260;
    static constexpr int kColumns = 5;
    static constexpr int kGap = 15;

    UploadingDialog(Kind kind, qint64 pid, std::optional<qint64> folderId, QStringList files, QWidget *parent = nullptr);
    // Over a controller that someone else built (and, through `lease`, maybe registered).
    UploadingDialog(PhotoUploadController *controller, ControllerLease lease, QWidget *parent = nullptr);
    ~UploadingDialog() override;

    // Opens the dialog in the context's page (nothing for no files).
    static DialogHandle open(QWidget *context, Kind kind, qint64 pid, std::optional<qint64> folderId,
                             const QStringList &files);
    static DialogHandle open(QWidget *context, PhotoUploadController *controller, ControllerLease lease);

    PhotoUploadController *controller() const { return _controller; }
    QListView *grid() const { return _grid; }
    QComboBox *qualityBox() const { return _quality; }
    QSlider *sizeSlider() const { return _slider; }
    PhotoSizeBox *sizeBox() const { return _sizeBox; }
    QPushButton *uploadButton() const { return _upload; }
    QPushButton *batchButton() const { return _batch; }
    QLabel *banner() const { return _banner; }
    // "有 N 张精修片未匹配到…": opens the list of files nothing takes.
    QWidget *notMatchBanner() const { return _notMatch; }
    void showNotMatched();
    QLabel *countLabel() const { return _count; }
    QWidget *sizeControls() const { return _sizeControls; }
    QLabel *originalNote() const { return _originalNote; }

    // The × button: asks while files remain.
    void requestClose();
    // A cell's remove button, and batch editing's "移除", after asking.
    void askRemove(int index);
    void askRemoveSelected();

    // The picture of a chosen file decoded at `width` (null until read).
    QPixmap picture(const QString &path, int width);
    int cellSide() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static DialogHandle _show(QWidget *context, UploadingDialog *body);
    void _build();
    void _update();
    void _pump();
    void _close();

    PhotoUploadController *_controller = nullptr;
    ControllerLease _lease;
    UploadFilesModel *_model = nullptr;
    QListView *_grid = nullptr;
    QLabel *_banner = nullptr;
    QWidget *_notMatch = nullptr;
    QPushButton *_batch = nullptr;
    QLabel *_preview = nullptr;
    QLabel *_count = nullptr;
    QLabel *_status = nullptr;
    QLabel *_statusRowLabel = nullptr;
    QLabel *_selectedRowLabel = nullptr;
    QLabel *_selected = nullptr;
    QWidget *_normal = nullptr;
    QWidget *_batchTools = nullptr;
    QComboBox *_quality = nullptr;
    QLabel *_originalNote = nullptr;
    QWidget *_sizeControls = nullptr;
    QSlider *_slider = nullptr;
    PhotoSizeBox *_sizeBox = nullptr;
    QPushButton *_upload = nullptr;
    QCache<QString, QPixmap> _pictures;
    QSet<QString> _failed;
    QSet<QString> _pending;
    std::deque<QPair<QString, int>> _queue;
    int _decoding = 0;
};

} // namespace vantrel
