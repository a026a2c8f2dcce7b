#pragma once

#include "controller/tools/photo_splitter_tool_controller.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace vantrel {

class SplitterView;

// "照片整理工具": photos of local folders (chosen or dropped, at any time)
// sorted into groups on the shared splitter view, then "批量创建文件夹"
// writes one folder of copies per group into a chosen destination. The
// page owns its controller: every visit starts empty.
class PhotoSplitterToolPage : public QWidget
{
    Q_OBJECT
public:
    explicit PhotoSplitterToolPage(QWidget *parent = nullptr);
    ~PhotoSplitterToolPage() override;

    static QString routeName() { return QStringLiteral("photoSplitterToolPage"); }

    PhotoSplitterToolController *controller() const { return _lease.get(); }
    SplitterView *view() const { return _view; }
    // 0 the empty screen, 1 the import progress, 2 the groups and photos.
    int shownScreen() const;

    void chooseFolder();
    void choosePhotos();
    void importPaths(const QStringList &paths, bool folderChosen);
    DialogHandle openSaveDialog();
    void closePage();

private:
    void _refresh();

    Lease<PhotoSplitterToolController> _lease;
    QStackedWidget *_stack = nullptr;
    SplitterView *_view = nullptr;
    QProgressBar *_progress = nullptr;
    QLabel *_progressText = nullptr;
};

// The save dialog: "选择要保存位置：", then "正在整理...(d/t)", then "照片已整理
//完成" with "前往查看" (and the photos that failed, whose groups stay).
class SplitterSaveDialog : public QWidget
{
    Q_OBJECT
public:
    explicit SplitterSaveDialog(PhotoSplitterToolController *controller, QWidget *parent = nullptr);
    void setDestination(const QString &path);
    QString destination() const { return _destination; }
    int status() const { return _status; }
    void chooseDestination();
    void confirm();

private:
    void _show();
    PhotoSplitterToolController *_controller;
    QString _destination;
    int _status = 0;
    int _total = 0;
    QWidget *_body = nullptr;
};

} // namespace vantrel
