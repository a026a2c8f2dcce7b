#pragma once

#include "widget/dialog_handle.h"

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QLabel;
class QToolButton;

namespace vantrel {

class CropEditorView;
class ProgressRing;

// A full page over the window for cropping and turning a local picture
// before it is uploaded. Done hands back JPEG bytes (quality 95, no chroma
// subsampling, within 1500 x 1500); back hands back nothing. A picture that
// can't be read or a crop that gives no picture is a failure the user is
// told about; no empty picture is ever handed on.
class CropImageDialog : public QWidget
{
    Q_OBJECT
public:
    using Result = std::function<void(std::optional<QByteArray> jpeg)>;

    struct Options
    {
        QString file;
        std::optional<double> aspectRatio;          // width / height; none: square
        QList<QPair<QString, double>> ratioChoices; // e.g. "竖图" 0.75, "横图" 1.67
    };

    CropImageDialog(Options options, Result onResult, QWidget *parent = nullptr);
    ~CropImageDialog() override;

    // Opens the page over the whole window of the context.
    static DialogHandle open(QWidget *context, Options options, Result onResult);

    CropEditorView *editor() const { return _editor; }
    QList<QPushButton *> bottomButtons() const { return _bottom; }
    QToolButton *doneButton() const { return _done; }
    QToolButton *backButton() const { return _back; }
    QToolButton *undoButton() const { return _undo; }
    QToolButton *redoButton() const { return _redo; }
    bool isLoaded() const { return !_editor_image_null(); }
    bool isWorking() const { return _working; }
    QString errorText() const;

    // Done: renders the crop off the UI thread, then onCompete.
    void done();
    void back();
    // Takes the editor's bytes: a result closes the page 100 ms later.
    void onCompete(const std::optional<QByteArray> &jpeg);

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    void loaded();
    void failed(const QString &message);

private:
    bool _editor_image_null() const;
    void _loaded(const QImage &image);
    void _showRatios();
    void _finish(std::optional<QByteArray> result);
    void _refreshButtons();

    Options _options;
    Result _onResult;
    CropEditorView *_editor;
    QLabel *_error;
    ProgressRing *_waiting;
    QToolButton *_back;
    QToolButton *_undo;
    QToolButton *_redo;
    QToolButton *_done;
    QList<QPushButton *> _bottom;
    QPushButton *_ratioButton = nullptr;
    bool _working = false;
    bool _finished = false;
    QFutureWatcher<QImage> *_loading = nullptr;
    QFutureWatcher<std::optional<QByteArray>> *_rendering = nullptr;
};

} // namespace vantrel
