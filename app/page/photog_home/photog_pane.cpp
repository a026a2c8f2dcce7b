/*
 * Builds a pane with a header, a strip of five tabs and below them the body of the selected tab.
 * The constructor lays out header and strip and then selects tab 0; from there each click goes
 * through selectTab(), which replaces the body and restyles the strip. The tab index ties the
 * parts together: tabLabel(), makeBody() and the button list must keep the same order. The
 * header's entries open their dialogs over the pane and leave the selected tab as it is.
 */
#include "page/photog_home/photog_pane.h"

#include "page/photog_home/footprint_dialogs.h"
#include "page/photog_home/home_content_view.h"
#include "page/photog_home/info_editor_view.h"
#include "page/photog_home/photog_card_dialog.h"
#include "page/photog_home/tabs_editor_view.h"
#include "page/photog_home/temp_selector_views.h"
#include "widget/common_button.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

PhotogPane::PhotogPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("photogPane"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(30, 20, 30, 0);
    _column->setSpacing(16);

    _header = new QWidget;
    _header->setObjectName(QStringLiteral("photogHeader"));
    auto *headerRow = new QHBoxLayout(_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(6);
    QLabel *title = Theme::label(QStringLiteral("橱窗小程序"), 22);
    titles->addWidget(title);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    QLabel *note = Theme::label(QStringLiteral("展示优秀作品，支持在线预约"), 14, Theme::secondaryText());
    line->addWidget(note);
    auto *cases = new QPushButton(QStringLiteral("查看案例"));
    cases->setObjectName(QStringLiteral("photogCasesLink"));
    cases->setFlat(true);
    cases->setCursor(Qt::PointingHandCursor);
    cases->setStyleSheet(Theme::linkButtonStyle());
    connect(cases, &QPushButton::clicked, this, &PhotogPane::openCases);
    line->addWidget(cases);
    line->addStretch();
    titles->addLayout(line);
    headerRow->addLayout(titles, 1);
    auto *visitors = new CommonButton(QStringLiteral("访客"), Theme::label(QStringLiteral("\u263A")), [this] { openFootprints(); });
    visitors->setObjectName(QStringLiteral("photogVisitors"));
    auto *share = new CommonButton(QStringLiteral("分享橱窗"), Theme::label(QStringLiteral("\u21AA")), [this] { openCard(); });
    share->setObjectName(QStringLiteral("photogShare"));
    headerRow->addWidget(visitors);
    headerRow->addSpacing(12);
    headerRow->addWidget(share);
    _column->addWidget(_header);

    _tabStrip = new QWidget;
    auto *strip = new QHBoxLayout(_tabStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    for (int i = 0; i < kTabCount; ++i) {
        auto *tab = new QPushButton(tabLabel(i));
        tab->setObjectName(QStringLiteral("photogTab%1").arg(i));
        tab->setFlat(true);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setFixedWidth(110);
        tab->setFixedHeight(36);
        // i is captured by value, so each button keeps its own index after the loop has moved on.
        connect(tab, &QPushButton::clicked, this, [this, i] { selectTab(i); });
        strip->addWidget(tab);
        _tabs << tab;
    }
    strip->addStretch();
    _column->addWidget(_tabStrip);
    // Comes last because it adds the body below the strip and styles the buttons in _tabs. _tab is
    // already 0 here, but with no body yet the check for the same tab lets the call through.
    selectTab(0);
}

PhotogPane::~PhotogPane() = default;

QString PhotogPane::tabLabel(int index)
{
    static const char *labels[kTabCount] = {"主题模板", "店铺资料", "首页内容", "菜单管理", "排版布局"};
    return index >= 0 && index < kTabCount ? QString::fromUtf8(labels[index]) : QString();
}

// The caller takes over the new widget, which has no parent until it is put into a layout. An
// index outside 0 to 4 gives null. A new tab needs a case here, a label in tabLabel() and a higher
// kTabCount.
QWidget *PhotogPane::makeBody(int index)
{
    switch (index) {
    case 0:
        return new TempSelectorView;
    case 1:
        return new InfoEditorView(false);
    case 2:
        return new HomePageContentView;
    case 3:
        return new TabsEditorView;
    case 4:
        return new TempPortSelectorView;
    default:
        return nullptr;
    }
}

QPushButton *PhotogPane::tabButton(int index) const
{
    return index >= 0 && index < _tabs.size() ? _tabs[index] : nullptr;
}

void PhotogPane::selectTab(int index)
{
    if (index < 0 || index >= kTabCount)
        return;
    // A click on the current tab keeps its body and whatever was typed into it.
    if (_body && index == _tab)
        return;
    _tab = index;
    if (_body) {
        _column->removeWidget(_body);
        // The old body is destroyed at once, so selectTab() must not be called from inside one of
        // that body's own handlers. State the body has not handed on goes with it. The QPointer
        // turns null by itself.
        delete _body.data();
    }
    _body = makeBody(index);
    _body->setObjectName(QStringLiteral("photogBody%1").arg(index));
    _column->addWidget(_body, 1);
    _styleTabs();
}

void PhotogPane::_styleTabs()
{
    // The unselected tabs carry a transparent border of the same 2px, so the labels do not shift
    // when the selection moves.
    for (int i = 0; i < _tabs.size(); ++i) {
        const bool on = i == _tab;
        _tabs[i]->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                                               " border-bottom: 2px solid %2; font-size: 15px; }")
                                    .arg(Theme::css(on ? Theme::text() : Theme::secondaryText()),
                                         on ? Theme::css(Theme::accent()) : QStringLiteral("transparent")));
    }
}

void PhotogPane::openCases()
{
    CaseDialog::open(this);
}

void PhotogPane::openFootprints()
{
    UserFootprintDialog::open(this);
}

void PhotogPane::openCard()
{
    PhotogInfoCardDialog::open(this);
}

} // namespace vantrel
