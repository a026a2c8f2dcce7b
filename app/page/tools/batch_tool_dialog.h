#pragma once

#include "page/tools/batch_tool_views.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QMargins>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel {

// The body both batch tools (compress, watermark) are built on: on the left
// the title over the batch, which is an import box and drop target while it
// is empty and the tool's own view once it holds photos; on the right the
// settings under the close cross, ending in the destination and the run's
// foot. A tool fills in the batch view and its settings, and says how it
// takes photos and where it writes.
class BatchToolDialog : public QWidget
{
    Q_OBJECT
public:
    QLabel *titleLabel() const { return _title; }
    QPushButton *closeButton() const { return _close; }
    // The end of a run: what failed, and each failed photo with why.
    QLabel *summaryLabel() const { return _foot.summary; }
    QListWidget *failureList() const { return _foot.failures; }

    // A drop on the empty batch: its photos, when the tool takes them now.
    void takeDroppedPaths(const QStringList &paths);
    virtual void pressClose() = 0;

protected:
    struct Layout
    {
        QString name;      // "compress": compressToolDialog, compressTitle, compressDropArea, compressSettings
        QString title;
        QString filesText; // the import menu's files entry
        QString emptyText; // under the import box
        QMargins photosMargins;
        int photosSpacing = 0;
        int settingsBottom = 0;
        int settingsSpacing = 0;
    };
    BatchToolDialog(const Layout &layout, QWidget *parent);

    // The tool's view of a batch that holds photos.
    void setBatchView(QWidget *view);
    void showBatch(bool any);
    QVBoxLayout *settings() const { return _settings; }
    // The destination under its caption, then the run's foot; its done
    // button opens the destination.
    void addFoot(const QString &folderCaption, const BatchToolViews::RunFootSpec &spec, std::function<void()> start);
    QWidget *folderWidget() const { return _folder.widget; }
    void showFolder(const QString &path, const QString &placeholder);

    // Opens the body in the tools' frame; the tool lets go of its controller
    // the moment the frame closes, so its run stops then.
    static DialogHandle openFrame(QWidget *context, BatchToolDialog *body);

    virtual bool takesDrop() const = 0;
    virtual void addPhotos(const QStringList &files) = 0;
    virtual QString desPath() const = 0;
    virtual void selectDesPath() = 0;
    virtual void releaseController() = 0;

    BatchToolViews::RunFoot _foot;

private:
    QString _name;
    QLabel *_title = nullptr;
    QStackedWidget *_area = nullptr;
    QVBoxLayout *_settings = nullptr;
    QPushButton *_close = nullptr;
    BatchToolViews::FolderField _folder;
};

// A batch tool over its controller C, which it leases for as long as it is
// open; C keeps the destination (desPath, selectDesPath).
template <class C>
class LeasedBatchToolDialog : public BatchToolDialog
{
public:
    C *controller() const { return _lease.get(); }

protected:
    LeasedBatchToolDialog(const Layout &layout, QWidget *parent)
        : BatchToolDialog(layout, parent), _lease(Registry::shared().leaseNew<C>())
    {
    }

    QString desPath() const override { return controller() ? controller()->desPath() : QString(); }
    void selectDesPath() override
    {
        if (controller())
            controller()->selectDesPath();
    }
    void releaseController() override { _lease.release(); }

private:
    Lease<C> _lease;
};

} // namespace vantrel
