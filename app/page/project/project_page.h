#pragma once

#include "controller/project/project_detail_controller.h"
#include "model/project.h"
#include "platform/registry.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

class QStackedWidget;

namespace vantrel {

class MyNavigationPane;
class ProjectSettingController;
class TitleBar;

// The full-window page of one project, pushed on the root navigator over
// the home page: the title bar over a navigation pane of the project's
// photo and settings entries and the selected entry's content. The page
// owns the project's detail controller (registered under "id-" + id) for
// as long as it is open.
class ProjectPage : public QWidget
{
    Q_OBJECT
public:
    // One selectable entry of the pane, in position order.
    struct Entry
    {
        QString title;
        QString glyph;
        bool isSetting = false;
        // Settings entries: the settings pane's tab.
        int tab = -1;
        // Photo entries: the count beside the title.
        qint64 count = -1;
        // A chip after the title ("待提交", "免费可选12张", ...), and
        // whether it shows in the compact pane too.
        QString badge{};
        bool badgeWhenCompact = false;
    };

    explicit ProjectPage(const Project &project, QWidget *parent = nullptr);
    ~ProjectPage() override;

    // Pushes the page of this project on the root navigator; false when no
    // navigator is installed.
    static bool open(const Project &project);
    // The route the page is pushed under, and the argument carrying the record.
    static QString routeName();
    static QString projectArgument();

    // The entries of the project, position by position.
    static QList<Entry> entriesOf(const Project &project);

    const Project &project() const { return _project; }
    ProjectDetailController *controller() const { return _controller; }
    TitleBar *titleBar() const { return _titleBar; }
    MyNavigationPane *pane() const { return _pane; }
    // The selected entry's view.
    QWidget *content() const;

    // The add-trailer button's flow: confirmation, loading, addTrailer.
    void askAddTrailer();

private:
    void _update();
    void _showContent();
    QWidget *_makeAddTrailerButton();
    QWidget *_makeUnsavedChip();

    Project _project;
    Lease<ProjectDetailController> _lease;
    // The settings controller the first settings entry made: it keeps the
    // unsaved edits while other entries are shown, until the page goes.
    Lease<ProjectSettingController> _settingsLease;
    // The photo tabs' controllers live as long as the page: a tab switch
    // keeps their photos.
    std::vector<ControllerLease> _tabLeases;
    QPointer<ProjectDetailController> _controller;
    TitleBar *_titleBar;
    MyNavigationPane *_pane;
    QStackedWidget *_stack;
    // What the pane was last built from.
    QString _paneState;
    // The shown content: the entry it stands for.
    QString _shownTitle;
    bool _shownSetting = false;
    bool _makingContent = false;
};

} // namespace vantrel
