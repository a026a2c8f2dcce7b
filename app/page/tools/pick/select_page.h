#pragma once

#include "controller/tools/pick/local_select_setting.h"
#include "page/tools/local_tool_page.h"
#include "widget/dialog_handle.h"

#include <QPointer>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace vantrel {

class FtpToolController;
class SelectController;

// "本地选片工具": the pick tool's page over SelectController, which it
// registers on its first opening and which outlives it. Photos come from a
// folder chosen here or from the FTP receiver's save folder; the grid
// selects, tags and remarks them and opens the viewers; the picks go to the
// extraction dialog.
class SelectPage : public LocalToolPage
{
    Q_OBJECT
public:
    explicit SelectPage(QWidget *parent = nullptr);
    ~SelectPage() override;

    static QString routeName() { return QStringLiteral("selectPage"); }
    // The viewers' routes (argument "index": the position to start at).
    static QString galleryRoute() { return QStringLiteral("selectGallery"); }
    static QString selectedGalleryRoute() { return QStringLiteral("selectedGallery"); }

    SelectController *controller() const;
    const LocalSelectSetting &setting() const { return _setting; }

    // The title bar's menu and its confirmations.
    void changeDir();
    void switchToFtp();
    void confirmCheckAll();
    DialogHandle confirmExport();

protected:
    QWidget *startScreen() override;
    QWidget *noDataScreen() override;
    void addSourceWidgets(QHBoxLayout *row) override;
    void addActionWidgets(QHBoxLayout *row) override;
    void refreshPieces() override;
    bool viewSwitchFirst() const override { return true; }
    void closeRequested() override;
    void openViewer(bool selectedOnly, int position) override;

private:
    void _initFtp();
    // The FTP tool's controller, registered now when `create`; the page
    // follows its changes (cameras, address) from the first time it is found.
    FtpToolController *_ftpTool(bool create);
    void _openFtpDialog();
    void _openMenu();

    bool _reopened = false;
    LocalSelectSetting _setting;
    DialogHandle _ftpDialog;
    QPointer<FtpToolController> _ftpFollowed;
    QPushButton *_source = nullptr;
    QLabel *_sourceText = nullptr;
    QPushButton *_menu = nullptr;
    QPushButton *_checkAll = nullptr;
    QPushButton *_export = nullptr;
    QLabel *_noPhotoText = nullptr;
    QWidget *_ftpGuide = nullptr;
    QLabel *_guideStatus = nullptr;
    QLabel *_guideAddress = nullptr;
    QLabel *_guidePort = nullptr;
    QLabel *_guideUser = nullptr;
    QLabel *_guidePassword = nullptr;
    QWidget *_cameraHint = nullptr;
};

} // namespace vantrel
