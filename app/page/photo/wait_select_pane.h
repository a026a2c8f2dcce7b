#pragma once

#include "page/photo/photo_tab_pane.h"
#include "platform/registry.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace vantrel {

class DraftFolderBar;
class WaitSelectController;

// The drafts tab ("全部底片", "全部照片" in a fast project): the photo area
// (lock bar, folder and order row, the grid or the empty tile, the quick
// extraction box) and the drawer. All state is the project's
// WaitSelectController, leased here unless the project page holds one.
class WaitSelectPane : public PhotoTabPane
{
    Q_OBJECT
public:
    // Where files to upload go (project id, folder id or none, the files):
    // the drafts upload dialog unless another opener is installed.
    using UploadOpener = std::function<void(QWidget *context, qint64 pid, std::optional<qint64> folderId,
                                            const QStringList &files)>;
    static void setUploadOpener(UploadOpener opener);

    explicit WaitSelectPane(qint64 pid, QWidget *parent = nullptr);
    ~WaitSelectPane() override;

    WaitSelectController *controller() const;
    DraftFolderBar *folderBar() const { return _folderBar; }

    // The image files among dropped paths: a folder gives its own images.
    static QStringList droppedImages(const QStringList &paths);
    // The text behind which a chosen folder is read.
    static QString loadingText(const QString &folder);

    // Into the folder on view.
    void showUploadingDialog(const QStringList &files) override;
    void showRightClickMenu(int index, const QPoint &globalPos) override;

protected:
    bool uploadAllowed() const override;
    QWidget *buildHeader() override;
    QWidget *buildEmpty() override;
    void buildTools(QWidget *box) override;
    void update() override;
    void fillViewerArgs(PhotoGalleryArgs &args) const override;

private:
    void _updateOrder();
    void _changeOrder(qint64 orderType, bool force);
    void _changeRecommendTop();

    QPointer<WaitSelectController> _controller;
    DraftFolderBar *_folderBar = nullptr;
    QComboBox *_order = nullptr;
    QPushButton *_reshuffle = nullptr;
    QCheckBox *_recommendTop = nullptr;
};

} // namespace vantrel
