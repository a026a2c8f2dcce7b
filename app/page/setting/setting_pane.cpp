/*
 * Shows the settings of one project as tabs over a stack of sections, with a save button below and
 * a drawer for the project beside them. The chosen tab and the settings live in a
 * ProjectSettingController, which the sections share. A tab change is written to the controller
 * first; _update() then reads it back and brings the tab bar, the stack and the save button in
 * line. It also runs on each stateChanged, so changes made elsewhere show up as well. Sections are
 * made when first needed and kept from then on.
 */
#include "page/setting/setting_pane.h"

#include "controller/project/project_detail_controller.h"
#include "controller/setting/project_setting_controller.h"
#include "page/setting/base_setting.h"
#include "page/setting/download_setting.h"
#include "page/setting/music_setting.h"
#include "page/setting/remark_setting.h"
#include "page/setting/rights_setting.h"
#include "page/setting/setting_form.h"
#include "page/setting/setting_tab_bar.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

// The place in this list is the tab's number. Without "交付设置" the later ones move up: "标签备注" is tab
// 1 in a fast project and tab 2 in the others.
QStringList SettingPane::tabLabels(bool fast)
{
    if (fast)
        return {QStringLiteral("选片设置"), QStringLiteral("标签备注"), QStringLiteral("安全设置"),
                QStringLiteral("背景音乐")};
    return {QStringLiteral("选片设置"), QStringLiteral("交付设置"), QStringLiteral("标签备注"),
            QStringLiteral("安全设置"), QStringLiteral("背景音乐")};
}

SettingPane::SettingPane(qint64 projectId, int tab, Lease<ProjectSettingController> *holder, QWidget *parent)
    : QWidget(parent), _projectId(projectId)
{
    setObjectName(QStringLiteral("settingPane"));
    const ProjectDetailController *detail = _detail();
    // Without a detail controller the pane counts as not fast and gets all five tabs.
    _fast = detail && detail->project().type == 3;
    const QString tag = ProjectSettingController::tagOf(projectId);
    // A controller already registered for the project is used as it is, and the pane takes no
    // lease on it.
    if (ProjectSettingController *registered = ProjectSettingController::find(projectId)) {
        _controller = registered;
    } else {
        // With a holder the lease belongs to the caller and can last longer than the pane;
        // otherwise it sits in the pane's own member.
        Lease<ProjectSettingController> &lease = holder ? *holder : _ownLease;
        _controller = Registry::shared().findOrLease(lease, tag, projectId, tab);
    }
    // The page's "保存并退出" saves through whichever controller is registered then.
    if (ProjectDetailController *page = _detail())
        page->setSettingsSaver([projectId](ProjectDetailController::Answer done) {
            // Captures the project's id and not the pane, so the saver does not depend on the pane
            // being alive. With no controller registered it answers false, so the page is not left
            // waiting; the answer itself may be empty.
            if (ProjectSettingController *controller = ProjectSettingController::find(projectId))
                controller->save(std::move(done));
            else if (done)
                done(false);
        });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *main = new QWidget;
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(0);
    // The locked-project bar goes here.
    _lockedSlot = new QWidget;
    _lockedSlot->setObjectName(QStringLiteral("lockedBarSlot"));
    _lockedSlot->hide();
    column->addWidget(_lockedSlot);
    // Gives each tab 100 pixels: 400 for four, 500 for five.
    _tabs = new SettingTabBar(tabLabels(_fast), _fast ? 400 : 500);
    column->addWidget(_tabs, 0, Qt::AlignLeft);
    auto *rule = SettingForm::divider();
    column->addWidget(rule);
    _stack = new QStackedWidget;
    column->addWidget(_stack, 1);

    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("settingFooter"));
    footer->setFixedWidth(kFooterWidth);
    auto *footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(30, 10, 0, 0);
    footerColumn->setSpacing(8);
    _save = new QPushButton(QStringLiteral("保存设置"));
    _save->setObjectName(QStringLiteral("saveSettingButton"));
    _save->setProperty("primary", true);
    _save->setFixedHeight(38);
    _save->setCursor(Qt::PointingHandCursor);
    footerColumn->addWidget(_save);
    QLabel *footerNote = Theme::label(QStringLiteral("*当前设置仅对本项目生效，客户提交选片后无法更改（除交付设置外）"), 11,
                                      Theme::whiteAt(0.45));
    footerNote->setWordWrap(true);
    footerColumn->addWidget(footerNote);
    column->addWidget(footer, 0, Qt::AlignLeft);
    row->addWidget(main, 1);

    auto *drawer = new QWidget;
    drawer->setObjectName(QStringLiteral("settingDrawer"));
    drawer->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the fill on the drawer; bare properties would reach its
    // child widgets too.
    drawer->setStyleSheet(QStringLiteral("#settingDrawer { %1 }").arg(Theme::fillStyle(Theme::paneBackground())));
    drawer->setFixedWidth(kDrawerWidth);
    auto *drawerColumn = new QVBoxLayout(drawer);
    drawerColumn->setContentsMargins(16, 16, 16, 16);
    drawerColumn->setSpacing(10);
    auto *heading = new QLabel(QStringLiteral("项目信息"));
    heading->setObjectName(QStringLiteral("drawerHeading"));
    QFont font = Theme::font(15);
    font.setWeight(QFont::Medium);
    heading->setFont(font);
    drawerColumn->addWidget(heading);
    drawerColumn->addWidget(SettingForm::divider());
    // Kept so that setProjectDrawer() can add its widget below the heading and the rule.
    _drawerColumn = drawerColumn;
    row->addWidget(drawer);

    connect(_tabs, &SettingTabBar::tabPressed, this, &SettingPane::chooseTab);
    connect(_save, &QPushButton::clicked, this, &SettingPane::save);
    if (_controller) {
        // Connected before setTab(), so a change of the tab made there is already followed. A
        // registered controller may stand on another tab than the one asked for, which is why the
        // tab is set again.
        connect(_controller, &SettingStateController::stateChanged, this, &SettingPane::_update);
        setTab(tab);
    }
    _update();
}

SettingPane::~SettingPane() = default;

void SettingPane::setProjectDrawer(QWidget *drawer)
{
    _drawerColumn->addWidget(drawer, 1);
}

// Looked up at each call and not stored, so the callers have to check for null.
ProjectDetailController *SettingPane::_detail() const
{
    return ProjectDetailController::find(_projectId);
}

// Sets the tab from outside without moving the page, unlike chooseTab(). A number out of range
// changes nothing, and the tab already set is not written again.
void SettingPane::setTab(int tab)
{
    if (_controller && tab >= 0 && tab < _tabs->count() && _controller->settingTab() != tab)
        _controller->setSettingTab(tab);
    _update();
}

void SettingPane::chooseTab(int tab)
{
    if (!_controller || tab < 0 || tab >= _tabs->count())
        return;
    _controller->setSettingTab(tab);
    // The page counts the settings tabs among its own positions: with the first at 3, tab 2 is
    // index 5. It is moved only when it stands elsewhere.
    if (ProjectDetailController *page = _detail()) {
        const int index = page->firstSettingsPosition() + tab;
        if (page->index() != index)
            page->changeIndex(index);
    }
    _update();
}

void SettingPane::save()
{
    if (_controller)
        _controller->save();
}

QWidget *SettingPane::section(int tab)
{
    if (tab < 0 || tab >= _tabs->count())
        return nullptr;
    // A section is made once, so what it holds survives a change of tabs.
    if (QWidget *made = _sections.value(tab))
        return made;
    QWidget *content = _makeSection(tab);
    QScrollArea *scroll = SettingForm::scrolled(content);
    // The stack is filled in the order of first use, so its indexes are not tab numbers. _pages
    // leads from a tab to its scroll area, _sections to the section inside.
    _stack->addWidget(scroll);
    _sections.insert(tab, content);
    _pages.insert(tab, scroll);
    return content;
}

QWidget *SettingPane::currentSection() const
{
    return SettingForm::shownSection(_stack);
}

QWidget *SettingPane::_makeSection(int tab)
{
    // Goes by the label because the same number means different sections in fast and other
    // projects. Whatever matches no label above ends as the music section.
    const QString label = tabLabels(_fast).value(tab);
    if (label == QStringLiteral("选片设置"))
        return new BaseSetting(_controller);
    if (label == QStringLiteral("标签备注"))
        return new RemarkSetting(_controller);
    if (label == QStringLiteral("安全设置"))
        return new RightsSetting(_controller);
    if (label == QStringLiteral("交付设置"))
        return new DownloadSetting(_controller);
    return new MusicSetting(_controller);
}

void SettingPane::_update()
{
    if (!_controller)
        return;
    // Keeps a tab the pane does not have within range: 4 becomes 3 in a fast project with its four
    // tabs.
    const int tab = std::clamp(_controller->settingTab(), 0, _tabs->count() - 1);
    _tabs->setCurrent(tab);
    // What the page and its tests read of the pane.
    setProperty("tab", tab);
    setProperty("title", _tabs->labels().value(tab));
    // Has to come before the lookup in _pages, since this call makes the page when the tab is
    // shown for the first time.
    section(tab);
    if (QWidget *page = _pages.value(tab); page && _stack->currentWidget() != page)
        _stack->setCurrentWidget(page);
    // The button is there only while the controller reports changed settings.
    _save->setVisible(_controller->isSettingChanged());
}

} // namespace vantrel
