#pragma once

#include "controller/project_group/photo_splitter_controller.h"
#include "controller/splitter/splitter_model.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QSlider;
class QStackedWidget;

namespace vantrel {

class PhotoSizeBox;
class SplitterView;

// The split page of a group project ("照片整理"): the photos handed over
// from the group page, sorted into groups on the shared splitter view;
// "批量创建子项目" asks for the upload settings and creates one member per
// group. The page closes only after a successful creation that left no
// photo in the main list.
class PhotoSplitterPage : public QWidget
{
    Q_OBJECT
public:
    PhotoSplitterPage(const ProjectGroup &group, const QString &rootPath, const QStringList &files,
                      QWidget *parent = nullptr);
    ~PhotoSplitterPage() override;

    static QString routeName() { return QStringLiteral("photoSplitterPage"); }
    static bool open(const ProjectGroup &group, const QString &rootPath, const QStringList &files);
    static QString groupArgument() { return QStringLiteral("group"); }
    static QString rootArgument() { return QStringLiteral("rootPath"); }
    static QString filesArgument() { return QStringLiteral("files"); }

    PhotoSplitterController *controller() const { return _lease.get(); }
    SplitterView *view() const { return _view; }
    bool isLoadingShown() const;

    // Shows first the folders whose names were cleaned or merged ("继续创建"
    // or "返回修改"), once; folders whose names became one are merged or
    // kept apart with a number added, as the user chooses there. Then the
    // upload settings.
    DialogHandle openUploadDialog();
    static QString folderChangesText(const QList<SplitterModel::FolderChange> &changes);
    // Member creation with the dialog's answer.
    void create(int quality, int size);
    // Asks first while groups are waiting for their members.
    void closePage();

private:
    void _refresh();

    Lease<PhotoSplitterController> _lease;
    QStackedWidget *_stack = nullptr;
    SplitterView *_view = nullptr;
    QProgressBar *_progress = nullptr;
    QLabel *_progressText = nullptr;
    bool _foldersConfirmed = false;
};

// The upload settings of member creation: the groups in read-only boxes,
// "子项目数", the quality ("低" 70, "中" 80, "高" 90, "超高" 96) and the size
// (1 to 20 hundred-myriad pixels), stored for the next opening;
// "立即上传" answers {"quality", "size"}.
class SplitterUploadingDialog : public QWidget
{
    Q_OBJECT
public:
    SplitterUploadingDialog(PhotoSplitterController *controller, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, PhotoSplitterController *controller,
                             std::function<void(int quality, int size)> done);
    int quality() const { return _quality; }
    int size() const { return _size; }
    QComboBox *qualityBox() const { return _qualityBox; }
    void chooseQuality(int index);
    void setSize(int size, bool store);
    void requestClose();
    void upload();

private:
    PhotoSplitterController *_controller;
    int _quality = 85;
    int _size = 2;
    QComboBox *_qualityBox = nullptr;
    QSlider *_slider = nullptr;
    PhotoSizeBox *_sizeBox = nullptr;
    QLabel *_sizeLabel = nullptr;
};

} // namespace vantrel
