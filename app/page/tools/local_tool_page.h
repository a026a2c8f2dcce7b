#pragma once

#include "iconfont/icon_font.h"
#include "page/tools/local_photo_grid.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vantrel {

class LocalPhotoController;

// What the pick and delete pages share: the 44-high title bar (title, view
// switch, drag area, the "已选 N 张" link, the tool's buttons, close) and
// the body (start screen, import progress, the empty texts, the grid),
// rebuilt from the controller's notices. The folder choice scans the folder
// with its subfolders and sorts the photos by file name.
class LocalToolPage : public QWidget
{
    Q_OBJECT
public:
    enum class Body { start, progress, noData, noSelection, grid };

    ~LocalToolPage() override;

    Body body() const { return _body; }
    LocalPhotoGrid *grid() const { return _grid; }
    QComboBox *viewSwitch() const { return _viewSwitch; }
    QLabel *selectedLink() const { return _selectedLink; }
    QWidget *titleBar() const { return _titleBar; }
    QLabel *progressText() const { return _progressText; }
    // A line under the title bar for what the body cannot show (hidden
    // while it has no text).
    QLabel *noticeLine() const { return _notice; }

protected:
    LocalToolPage(LocalPhotoController *controller, const QString &title, LocalPhotoGrid::Options gridOptions,
                  QWidget *parent = nullptr);

    // Builds the pieces after construction of the derived page.
    void build();
    // Pieces of the derived page: the start screen, the no-photo screen,
    // what follows the view switch, the buttons before the close button.
    virtual QWidget *startScreen() = 0;
    virtual QWidget *noDataScreen() = 0;
    virtual void addSourceWidgets(QHBoxLayout *row) = 0;
    virtual void addActionWidgets(QHBoxLayout *row) = 0;
    // Updates the derived pieces after every notice.
    virtual void refreshPieces() {}
    virtual bool viewSwitchFirst() const { return true; }
    // The number after "全部照片": the controller's total count.
    virtual int allPhotosCount() const;
    // The close button: the derived page may ask first.
    virtual void closeRequested() = 0;
    // Opens the viewer of all photos or of the selected ones at a position.
    virtual void openViewer(bool selectedOnly, int position) = 0;

    // Opens the folder picker; a chosen folder is scanned (loading dialog
    // "正在从 … 中加载图片...") and handed on with its sorted photos.
    void chooseFolder(std::function<void(const QString &folder, const QStringList &files)> then);
    void closePage();
    void refresh();

    // A 236 x 236 panel of the start screen: a framed icon (accent green
    // while hovered unless always green) and the caption under the frame.
    // No icon: a plus sign is drawn.
    static QWidget *startPanel(std::optional<IconNames> icon, const QString &caption, bool alwaysGreen,
                               std::function<void()> onClick);
    // A box centred in the body.
    static QWidget *centred(QWidget *content);
    static QPushButton *button(const QString &text, bool filled, int width, int height);

    LocalPhotoController *_controller;

private:
    QWidget *_buildTitleBar();
    QWidget *_buildProgressBox();
    QString _title;
    LocalPhotoGrid::Options _gridOptions;
    Body _body = Body::start;
    QWidget *_titleBar = nullptr;
    QLabel *_notice = nullptr;
    QWidget *_afterTitle = nullptr;
    QComboBox *_viewSwitch = nullptr;
    QLabel *_selectedLink = nullptr;
    QStackedWidget *_stack = nullptr;
    QWidget *_start = nullptr;
    QWidget *_progress = nullptr;
    QProgressBar *_progressBar = nullptr;
    QLabel *_progressText = nullptr;
    QWidget *_noData = nullptr;
    QWidget *_noSelection = nullptr;
    LocalPhotoGrid *_grid = nullptr;
};

} // namespace vantrel
