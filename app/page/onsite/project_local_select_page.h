#pragma once

#include "controller/onsite/project_local_select_controller.h"
#include "platform/registry.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace vantrel {

class FlowLayout;
class MasonryPhotosView;
class MyDropDownButton;
class ReadFailedView;

// "本地选片": the full-window page on which a customer at the studio's
// computer picks the drafts (all, or the picks with their tags), opens the
// galleries and the slideshow, and submits. Its controller is leased under
// "id-" + project id and goes with the page.
class ProjectLocalSelectPage : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectLocalSelectPage(Project project, QWidget *parent = nullptr);
    ~ProjectLocalSelectPage() override;

    static QString routeName();
    static QString projectArgument();
    // Pushes the page on the root navigator; `closed` runs once it has gone.
    static bool open(const Project &project, std::function<void()> closed = {});

    ProjectLocalSelectController *controller() const { return _controller; }
    MasonryPhotosView *grid() const { return _grid; }
    MyDropDownButton *viewChooser() const { return _chooser; }
    QLabel *countsLabel() const { return _counts; }
    QPushButton *submitButton() const { return _submit; }
    QToolButton *closeButton() const { return _close; }
    QToolButton *playButton() const { return _play; }
    QWidget *folderRow() const { return _folderRow; }
    QWidget *tagRow() const { return _tagRow; }
    QLabel *hintLabel() const { return _hint; }
    QLabel *emptyLabel() const { return _empty; }
    ReadFailedView *photosFailedView() const { return _photosFailed; }

    // The title bar's texts: "可选 B 张", "已选 M 张", "加片 K 张" (empty when not shown).
    static QStringList countTexts(const Project &project);
    // The confirmation's body lines for B and M.
    static QStringList confirmLines(std::optional<qint64> basic, qint64 selected);

    void pressSubmit();
    void pressClose();
    void openSelected();
    void tapTick(int index);
    void openRemark(int index);
    void openGallery(int index);

private:
    QWidget *_makeTitleBar();
    void _update();
    void _updateFolders();
    void _updateTags();
    void _closePage();

    Lease<ProjectLocalSelectController> _lease;
    QPointer<ProjectLocalSelectController> _controller;
    MyDropDownButton *_chooser = nullptr;
    QLabel *_chooserText = nullptr;
    QLabel *_title = nullptr;
    QToolButton *_play = nullptr;
    QWidget *_playDivider = nullptr;
    QLabel *_counts = nullptr;
    QPushButton *_submit = nullptr;
    QToolButton *_close = nullptr;
    QWidget *_body = nullptr;
    QWidget *_folderRow = nullptr;
    QWidget *_tagRow = nullptr;
    FlowLayout *_tagFlow = nullptr;
    QLabel *_hint = nullptr;
    QLabel *_empty = nullptr;
    MasonryPhotosView *_grid = nullptr;
    ReadFailedView *_photosFailed = nullptr;
};

} // namespace vantrel
