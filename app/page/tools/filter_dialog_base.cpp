/*
 * Builds and updates the dialog that finds files by name in a source folder and then copies or
 * moves them to a destination. build() lays out the names, the matches, the settings and a bottom
 * area once, and connects the controller's changed signal to refresh(). User input goes to the
 * controller, and refresh() reads the controller's state back into the widgets, so the widgets
 * hold no state of their own that matters. The stacked widgets are switched by page index, so the
 * order in which the build methods add pages must match the indices in refresh() and
 * bottomState(). While a run is going on, closing asks first.
 */
#include "page/tools/filter_dialog_base.h"

#include "controller/tools/filter_base_controller.h"
#include "iconfont/icon_font.h"
#include "platform/file_dialogs.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Height of the bottom area while no problems are listed; refresh() adds to it when a finished run
// has some to show.
constexpr int kFilterBottomHeight = 96;
constexpr int kFilterFailureListHeight = 84;

QWidget *filterHelp(const QStringList &lines)
{
    // The lines go into the tooltip of the icon, one below the other, so the help takes no room in
    // the layout.
    auto *icon = new IconFont(IconNames::icon_question, 14, QStringLiteral("#999999"));
    icon->setToolTip(lines.join(QLatin1Char('\n')));
    icon->setCursor(Qt::WhatsThisCursor);
    return icon;
}

QPushButton *filterLink(const QString &text)
{
    auto *link = new QPushButton(text);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; background: transparent; padding: 0;"
                                       " text-align: left; }")
                            .arg(Theme::textStyle(Theme::accent(), 13)));
    return link;
}

QListWidget *filterList()
{
    auto *list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    // Tells the view that all rows are equally high, so it need not measure each one; this matters
    // for lists with thousands of names. Rows of differing height would be laid out wrongly.
    list->setUniformItemSizes(true);
    // A long name keeps its start and its type in sight; its tooltip holds it whole.
    list->setTextElideMode(Qt::ElideMiddle);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; %1 } QListWidget::item { padding: 3px 12px; }")
                            .arg(Theme::textStyle(Theme::whiteAt(0.85), 13)));
    return list;
}

QWidget *filterPanel(QWidget *header, QWidget *body, QWidget *footer = nullptr)
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("filterPanel"));
    // The selector names the frame, so the fill does not spread to the widgets inside the panel.
    panel->setStyleSheet(QStringLiteral("QFrame#filterPanel { %1 }").arg(Theme::fillStyle(Theme::sidePanel(), 8)));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header->setFixedHeight(44);
    column->addWidget(header);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(Theme::fillStyle(Theme::divider()));
    column->addWidget(line);
    // The body takes all spare height; the header, the line and the optional footer keep theirs.
    column->addWidget(body, 1);
    if (footer)
        column->addWidget(footer);
    return panel;
}

QString filterRadioStyle()
{
    const QString idle = QStringLiteral("border: 1px solid %1; background: %2;")
                             .arg(Theme::css(Theme::controlGrey()), Theme::css(Theme::well()));
    const QString checked = QStringLiteral("border: 1px solid %1; background: %1;").arg(Theme::css(Theme::accent()));
    // One style serves radio buttons and check boxes, with %3 for the idle and %4 for the checked
    // indicator. The indicator is 12 px plus a 1 px border on each side, 14 px in all, so a radius
    // of 7 px makes it a full circle.
    return QStringLiteral("QRadioButton, QCheckBox { %1 spacing: 6px; background: transparent; }"
                          "QRadioButton:disabled, QCheckBox:disabled { %2 }"
                          "QRadioButton::indicator, QCheckBox::indicator { width: 12px; height: 12px; }"
                          "QRadioButton::indicator { border-radius: 7px; %3 }"
                          "QRadioButton::indicator:checked { %4 }"
                          "QCheckBox::indicator { border-radius: 3px; %3 }"
                          "QCheckBox::indicator:checked { %4 }")
        .arg(Theme::textStyle(Theme::text(), 13), Theme::textStyle(Theme::whiteAt(0.4)), idle, checked);
}

} // namespace

// The base gets an empty widget as its content; build() fills it later, when the controller and
// the features are known.
FilterDialogBase::FilterDialogBase(QWidget *parent) : MyFloatingDialog(new QWidget, false, parent) {}

FilterDialogBase::~FilterDialogBase()
{
    // The question is about this dialog: it goes with it.
    _closeQuestion.close();
}

// Must run before the dialog is of use: until then there is no controller, and refresh(),
// startRun() and showUnmatched() return at once. It does not call refresh() itself, so the texts
// and the pages shown are settled by the first refresh after it.
void FilterDialogBase::build(FilterBaseController *controller, Features features)
{
    _c = controller;
    // Stored before the settings are built, because _buildSettings() reads it to decide whether
    // the check box for splitting by sub-project exists.
    _features = features;
    QWidget *body = content();
    body->setObjectName(QStringLiteral("filterDialogBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("QWidget#filterDialogBody { %1 }").arg(Theme::fillStyle(Theme::surface(), 10)));
    body->setMinimumSize(960, 600);
    body->setMaximumSize(1060, 660);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_buildWork(), 1);
    row->addWidget(_buildSettings());
    // Connected last: refresh() touches widgets from every part of the dialog, so a signal must
    // not reach it before all of them are built.
    connect(_c, &FilterBaseController::changed, this, &FilterDialogBase::refresh);
}

QWidget *FilterDialogBase::_buildWork()
{
    auto *work = new QWidget;
    auto *column = new QVBoxLayout(work);
    column->setContentsMargins(24, 20, 20, 24);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(Theme::label(QStringLiteral("快速分片"), 20, Theme::text(), true));
    header->addWidget(filterHelp({QStringLiteral("分片说明"), QStringLiteral("1、获取待分片的文件名"),
                                  QStringLiteral("2、手动定位底片所在文件夹"), QStringLiteral("3、程序根据文件名匹配对应文件并分片")}));
    header->addStretch(1);
    // An empty row at the right end of the title, reached through _headerExtra. _namesExtra is the
    // same kind of slot in the head of the names panel.
    _headerExtra = new QWidget;
    auto *extraRow = new QHBoxLayout(_headerExtra);
    extraRow->setContentsMargins(0, 0, 0, 0);
    header->addWidget(_headerExtra);
    column->addLayout(header);
    column->addWidget(Theme::label(QStringLiteral("*通过文件名从底片库中快速找到对应的文件"), 12, Theme::mutedText()));
    column->addSpacing(12);

    _work = new QStackedWidget;
    QWidget *import = makeImportScreen();
    // A null import screen is replaced by a blank widget, so the panes still become page 1, the
    // index refresh() selects when showsPanes() is true.
    _work->addWidget(import ? import : new QWidget);

    auto *panes = new QWidget;
    auto *paneRow = new QHBoxLayout(panes);
    paneRow->setContentsMargins(0, 0, 0, 0);
    paneRow->setSpacing(16);
    paneRow->addWidget(_namesPanel(), 1);
    paneRow->addWidget(_matchesPanel(), 1);
    _work->addWidget(panes);
    column->addWidget(_work, 1);
    return work;
}

// The file names to find, under their count, with the unmatched ones' footer.
QWidget *FilterDialogBase::_namesPanel()
{
    auto *namesHead = new QWidget;
    auto *namesHeadRow = new QHBoxLayout(namesHead);
    namesHeadRow->setContentsMargins(14, 0, 8, 0);
    _namesHeader = Theme::label({}, 14, Theme::text(), true);
    namesHeadRow->addWidget(_namesHeader, 1);
    _namesExtra = new QWidget;
    new QHBoxLayout(_namesExtra);
    _namesExtra->layout()->setContentsMargins(0, 0, 0, 0);
    namesHeadRow->addWidget(_namesExtra);
    // Pages in order: 0 the ring while names load, 1 the list, 2 the failed read. refresh()
    // selects them by these numbers.
    _namesBody = new QStackedWidget;
    auto *ringBox = new QWidget;
    auto *ringColumn = new QVBoxLayout(ringBox);
    ringColumn->addStretch(1);
    ringColumn->addWidget(new ProgressRing(32), 0, Qt::AlignHCenter);
    ringColumn->addStretch(1);
    _namesBody->addWidget(ringBox);
    _names = filterList();
    _names->setObjectName(QStringLiteral("filterNames"));
    _namesBody->addWidget(_names);
    // The view's action calls reloadNames(), so a failed read can be tried again without closing
    // the dialog.
    _namesFailed = new ReadFailedView([this] { reloadNames(); });
    _namesBody->addWidget(_namesFailed);
    _footer = new QPushButton;
    _footer->setObjectName(QStringLiteral("filterUnmatchedFooter"));
    _footer->setCursor(Qt::PointingHandCursor);
    _footer->setFixedHeight(40);
    _footer->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; border-top: 1px solid %2; background: transparent; }")
                               .arg(Theme::textStyle(Theme::accent(), 13), Theme::css(Theme::divider())));
    connect(_footer, &QPushButton::clicked, this, &FilterDialogBase::showUnmatched);
    return filterPanel(namesHead, _namesBody, _footer);
}

// Where the matches show: first the press that picks the drafts' folder.
QWidget *FilterDialogBase::_matchesPanel()
{
    // Page 0 is the button that asks for the source folder, page 1 the panel with the matches. An
    // empty source path selects page 0.
    _matchBody = new QStackedWidget;
    auto *pick = new QPushButton;
    pick->setObjectName(QStringLiteral("filterPickSource"));
    pick->setCursor(Qt::PointingHandCursor);
    pick->setStyleSheet(QStringLiteral("QPushButton { %1 border: 1px dashed %2; } QPushButton:hover { %3 }")
                            .arg(Theme::fillStyle(Theme::sidePanel(), 8), Theme::css(Theme::whiteAt(0.18)),
                                 Theme::fillStyle(Theme::sidePanel().lighter(118))));
    auto *pickColumn = new QVBoxLayout(pick);
    pickColumn->addStretch(1);
    auto *folderIcon = new IconFont(IconNames::dakaiwenjianjia, 56, Theme::mutedText().name());
    // The icon and the text lie on top of the button and would take the mouse events; letting
    // these through makes the whole area clickable.
    folderIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    pickColumn->addWidget(folderIcon, 0, Qt::AlignHCenter);
    QLabel *pickText = Theme::label(QStringLiteral("点击选择<span style=\"color:#00E64B; font-weight:bold;\"> 底片 </span>所在文件夹"), 14, Theme::text());
    pickText->setAttribute(Qt::WA_TransparentForMouseEvents);
    pickColumn->addSpacing(12);
    pickColumn->addWidget(pickText, 0, Qt::AlignHCenter);
    pickColumn->addStretch(1);
    // The source folder may change only before a run. The same status check guards the other two
    // places that call selectSrcPath().
    connect(pick, &QPushButton::clicked, this, [this] {
        if (_c && _c->status() == FilterBaseController::idle)
            _c->selectSrcPath();
    });
    _matchBody->addWidget(pick);
    auto *matchHead = new QWidget;
    auto *matchHeadRow = new QHBoxLayout(matchHead);
    matchHeadRow->setContentsMargins(14, 0, 14, 0);
    _matchHeader = Theme::label({}, 14, Theme::text(), true);
    _matchHeader->setTextFormat(Qt::RichText);
    _matchHeader->setObjectName(QStringLiteral("filterMatchHeader"));
    // The link is the folder name that refresh() writes into the header. A click picks a new
    // folder when idle and shows a warning during a run; after a finished run it does nothing.
    connect(_matchHeader, &QLabel::linkActivated, this, [this] {
        if (!_c)
            return;
        if (_c->status() == FilterBaseController::idle)
            _c->selectSrcPath();
        else if (_c->status() == FilterBaseController::running)
            ViewUtil::showInfoBar(this, QStringLiteral("分片过程中不能更改底片文件夹"), {}, InfoBarSeverity::warning);
    });
    matchHeadRow->addWidget(_matchHeader, 1);
    // Pages in order: 0 the matches, 1 the note that nothing was found, 2 the ring during a scan.
    _matchList = new QStackedWidget;
    _matches = filterList();
    _matches->setObjectName(QStringLiteral("filterMatches"));
    _matchList->addWidget(_matches);
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    _emptyText = Theme::label({}, 14, Theme::mutedText());
    emptyColumn->addWidget(_emptyText, 0, Qt::AlignHCenter);
    QPushButton *again = filterLink(QStringLiteral("重新选择文件夹"));
    connect(again, &QPushButton::clicked, this, [this] {
        if (_c && _c->status() == FilterBaseController::idle)
            _c->selectSrcPath();
    });
    emptyColumn->addWidget(again, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    _matchList->addWidget(empty);
    auto *scanning = new QWidget;
    auto *scanColumn = new QVBoxLayout(scanning);
    scanColumn->addStretch(1);
    scanColumn->addWidget(new ProgressRing(32), 0, Qt::AlignHCenter);
    scanColumn->addStretch(1);
    _matchList->addWidget(scanning);
    _matchBody->addWidget(filterPanel(matchHead, _matchList));
    return _matchBody;
}

// Under the settings: "开始分片", the progress of a run, or its outcome.
QWidget *FilterDialogBase::_bottomArea()
{
    // Pages in order: 0 the start button, 1 the progress, 2 the outcome. bottomState() names them
    // in the same order, so a new page has to be added in both places.
    _bottom = new QStackedWidget;
    _bottom->setFixedHeight(kFilterBottomHeight);
    _start = MessageDialog::makeButton(QStringLiteral("开始分片"), true, 40);
    _start->setObjectName(QStringLiteral("filterStart"));
    auto *idle = new QWidget;
    auto *idleColumn = new QVBoxLayout(idle);
    idleColumn->setContentsMargins(0, 0, 0, 0);
    idleColumn->addStretch(1);
    idleColumn->addWidget(_start);
    _bottom->addWidget(idle);
    connect(_start, &QPushButton::clicked, this, &FilterDialogBase::startRun);
    auto *running = new QWidget;
    auto *runColumn = new QVBoxLayout(running);
    runColumn->setContentsMargins(0, 0, 0, 0);
    runColumn->addStretch(1);
    _progressText = Theme::label({}, 13, Theme::text());
    _progressText->setObjectName(QStringLiteral("filterProgressText"));
    runColumn->addWidget(_progressText);
    _progress = new QProgressBar;
    // The bar counts in percent, not in files; refresh() converts.
    _progress->setRange(0, 100);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(6);
    _progress->setStyleSheet(Theme::progressStyle(Theme::inputBorder()));
    runColumn->addWidget(_progress);
    _bottom->addWidget(running);
    auto *done = new QWidget;
    auto *doneColumn = new QVBoxLayout(done);
    doneColumn->setContentsMargins(0, 0, 0, 0);
    doneColumn->setSpacing(4);
    doneColumn->addStretch(1);
    _failureText = Theme::label({}, 12, Theme::failureText());
    _failureText->setObjectName(QStringLiteral("filterFailureText"));
    _failureText->setWordWrap(true);
    doneColumn->addWidget(_failureText);
    _failureList = new QListWidget;
    _failureList->setObjectName(QStringLiteral("filterFailureList"));
    _failureList->setFocusPolicy(Qt::NoFocus);
    _failureList->setSelectionMode(QAbstractItemView::NoSelection);
    _failureList->setFixedHeight(kFilterFailureListHeight);
    // Each failure shows whole, its reason after a long name on the next line.
    _failureList->setWordWrap(true);
    // Wrapped rows depend on the width of the list, so they must be laid out again whenever it is
    // resized.
    _failureList->setResizeMode(QListView::Adjust);
    _failureList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _failureList->setStyleSheet(QStringLiteral("QListWidget { %1 %2 border: none; padding: 2px 4px; }")
                                    .arg(Theme::fillStyle(Theme::well(), 4), Theme::textStyle(Theme::whiteAt(0.87), 12)));
    doneColumn->addWidget(_failureList);
    auto *doneLine = new QHBoxLayout;
    _doneText = Theme::label(QStringLiteral("已完成分片"), 14, Theme::mutedText());
    doneLine->addWidget(_doneText);
    doneLine->addStretch(1);
    _viewLink = filterLink(QStringLiteral("前往查看 ›"));
    _viewLink->setObjectName(QStringLiteral("filterOpenOutput"));
    connect(_viewLink, &QPushButton::clicked, this, [this] { _c->openOutput(); });
    doneLine->addWidget(_viewLink);
    doneColumn->addLayout(doneLine);
    _bottom->addWidget(done);
    return _bottom;
}

QWidget *FilterDialogBase::_buildSettings()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("filterSettings"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The style for radio buttons and check boxes is appended to the panel's own sheet, from where
    // it reaches those inside the panel, including ones added later.
    panel->setStyleSheet(QStringLiteral("QWidget#filterSettings { %1 border-top-right-radius: 10px;"
                                        " border-bottom-right-radius: 10px; }")
                             .arg(Theme::fillStyle(Theme::sidePanel()))
                         + filterRadioStyle());
    panel->setFixedWidth(282);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 12, 20, 24);
    column->setSpacing(10);
    auto *close = new QPushButton(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("filterClose"));
    close->setFixedSize(28, 28);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; background: transparent; } QPushButton:hover { %2 }")
                             .arg(Theme::textStyle(Theme::whiteAt(0.45), 16), Theme::textStyle(Theme::text())));
    connect(close, &QPushButton::clicked, this, &FilterDialogBase::requestClose);
    column->addWidget(close, 0, Qt::AlignRight);
    column->addSpacing(10);

    // Makes one titled row of two exclusive choices and stores the buttons through the reference
    // parameters, so the members are set as a side effect.
    const auto radios = [&](const QString &title, QRadioButton *&first, const QString &firstText, QRadioButton *&second,
                            const QString &secondText) {
        auto *line = new QHBoxLayout;
        line->setSpacing(18);
        line->addWidget(Theme::label(title, 14, Theme::text()));
        first = new QRadioButton(firstText);
        second = new QRadioButton(secondText);
        // All four radio buttons end up with the panel as parent, and Qt makes radio buttons of
        // one parent exclude each other. A group per row keeps the format and the mode
        // independent: without it, choosing copy would clear RAW.
        auto *group = new QButtonGroup(panel);
        group->addButton(first);
        group->addButton(second);
        line->addWidget(first);
        line->addWidget(second);
        line->addStretch(1);
        column->addLayout(line);
    };
    radios(QStringLiteral("分片格式："), _raw, QStringLiteral("RAW"), _jpg, QStringLiteral("JPG"));
    radios(QStringLiteral("分片方式："), _copy, QStringLiteral("复制"), _move, QStringLiteral("移动"));
    // The values are the controller's: 2 is RAW and 1 is JPG for the format, 2 is copy and 1 is
    // move for the mode. The clicked signal is used because it comes from the user and not from
    // setChecked(), so refresh() can set the buttons without calling back into the controller.
    connect(_raw, &QRadioButton::clicked, this, [this] { _c->changeDesType(2); });
    connect(_jpg, &QRadioButton::clicked, this, [this] { _c->changeDesType(1); });
    connect(_copy, &QRadioButton::clicked, this, [this] { _c->changeFilterType(2); });
    connect(_move, &QRadioButton::clicked, this, [this] { _c->changeFilterType(1); });
    column->addSpacing(6);
    _remarkRow = new QWidget;
    auto *remarkLine = new QHBoxLayout(_remarkRow);
    remarkLine->setContentsMargins(0, 0, 0, 0);
    remarkLine->setSpacing(6);
    _remark = new QCheckBox(QStringLiteral("将标签和备注追加到文件名中"));
    remarkLine->addWidget(_remark);
    remarkLine->addWidget(filterHelp({QStringLiteral("勾选后，分片文件名将会添加标签和备注，例："), QStringLiteral("原文件名：123.arw"),
                                      QStringLiteral("已分片文件名：123_『入册』_「帮我P瘦一点」.arw")}));
    remarkLine->addStretch(1);
    column->addWidget(_remarkRow);
    _remarkTxt = new QCheckBox(QStringLiteral("将标签和备注导出到Excel"));
    column->addWidget(_remarkTxt);
    // These follow the same rule as the radio buttons: the click reports the new state to the
    // controller, and refresh() sets the box to what the controller holds.
    connect(_remark, &QCheckBox::clicked, this, [this](bool on) { _c->changeNeedRemark(on); });
    connect(_remarkTxt, &QCheckBox::clicked, this, [this](bool on) { _c->changeNeedRemarkInTxt(on); });
    column->addSpacing(10);
    column->addWidget(Theme::label(QStringLiteral("分片保存位置"), 14, Theme::text()));
    auto *desLine = new QHBoxLayout;
    desLine->setSpacing(6);
    _desField = new QPushButton;
    _desField->setObjectName(QStringLiteral("filterDesField"));
    _desField->setFixedHeight(34);
    _desField->setCursor(Qt::PointingHandCursor);
    _desButton = new QPushButton;
    _desButton->setFixedSize(34, 34);
    _desButton->setCursor(Qt::PointingHandCursor);
    _desButton->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; }").arg(Theme::fillStyle(Theme::inputFill(), 4)));
    _desIcon = new IconFont(IconNames::dakaiwenjianjia, 16, Theme::text().name());
    // The icon is a child laid over the button and lets the mouse through, so a click on it still
    // presses the button.
    _desIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    (new QHBoxLayout(_desButton))->addWidget(_desIcon, 0, Qt::AlignCenter);
    desLine->addWidget(_desField, 1);
    desLine->addWidget(_desButton);
    column->addLayout(desLine);
    // The field and the button beside it do the same thing; refresh() disables both outside the
    // idle state.
    connect(_desField, &QPushButton::clicked, this, [this] { _c->selectDesPath(); });
    connect(_desButton, &QPushButton::clicked, this, [this] { _c->selectDesPath(); });
    // The box exists only with this feature, so code that uses _distinct has to test the pointer,
    // as refresh() does. No handler is connected to it here.
    if (_features.distinct) {
        _distinct = new QCheckBox(QStringLiteral("按子项目拆分文件夹"));
        column->addWidget(_distinct);
    }
    // An empty layout for further settings. It sits above the stretch, so what is added appears
    // directly below the other settings and not at the bottom.
    _settingsExtra = new QVBoxLayout;
    column->addLayout(_settingsExtra);
    column->addStretch(1);

    // The stretch before it pushes the bottom area to the lower edge; when its height grows, the
    // stretch gives up the room first.
    column->addWidget(_bottomArea());
    return panel;
}

// Fills the list only if the items differ from those shown last, which the caller keeps in its own
// list for the next comparison. refresh() runs on every change of the controller, and rebuilding
// each time would lose the scroll position and cost time with long lists. Nothing else may fill
// these lists, or the comparison would no longer hold.
void FilterDialogBase::_setList(QListWidget *list, const QStringList &items, QStringList &shown)
{
    if (items == shown)
        return;
    shown = items;
    list->clear();
    list->addItems(items);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setToolTip(list->item(i)->text());
}

QString FilterDialogBase::bottomState() const
{
    // Indexed by the page of the bottom area, so it reports what is displayed as of the last
    // refresh(), not the controller's status.
    static const char *const names[] = {"idle", "running", "done"};
    return QString::fromLatin1(names[_bottom->currentIndex()]);
}

// Brings the whole dialog in line with the controller. It reads the state afresh and does not
// depend on which change led to it, so it can be called at any time once build() is done.
void FilterDialogBase::refresh()
{
    if (!_c)
        return;
    const FilterBaseController &c = *_c;
    const bool idle = c.status() == FilterBaseController::idle;
    // A finished run has nothing left to warn about.
    if (c.status() != FilterBaseController::running)
        _closeQuestion.close();
    _work->setCurrentIndex(showsPanes() ? 1 : 0);
    // Names never read are shown as a failed read, not as none.
    const std::optional<CallStatus> failure = c.nameList().isEmpty() ? namesFailure() : std::nullopt;
    // After a failed read the title carries no number, as a count of 0 would look like an empty
    // result.
    _namesHeader->setText(failure ? QStringLiteral("待分片文件名")
                                  : QStringLiteral("待分片文件名(%1)").arg(c.nameList().size()));
    if (failure)
        _namesFailed->setStatus(*failure);
    // Loading comes before failure and failure before the list, so a new attempt shows the ring
    // even while the old failure is still known.
    _namesBody->setCurrentIndex(isLoadingNames() ? 0 : failure ? 2 : 1);
    _setList(_names, c.nameList(), _shownNames);
    const int unmatched = int(c.unmatched().size());
    // Unmatched names mean something only after a completed search: there must be names, a source
    // folder and no scan under way. With 10 names of which 3 lack a file, the footer shows 3.
    _footer->setVisible(!c.nameList().isEmpty() && !c.srcPath().isEmpty() && !c.isScanning() && unmatched > 0);
    _footer->setText(QStringLiteral("部分未匹配（%1） ›").arg(unmatched));
    _matchBody->setCurrentIndex(c.srcPath().isEmpty() ? 0 : 1);
    const QString kind = c.kindLabel();
    // The name is shortened first and escaped after. The other way round, the cut could fall
    // inside an escape such as &amp; and the header, which is rich text, would show the remains.
    const QString folder = _matchHeader->fontMetrics().elidedText(QStringLiteral("/") + c.srcFolderName(), Qt::ElideRight, 116);
    const QString link = QStringLiteral("<a href=\"src\" style=\"color:#00E64B;\">%1</a>").arg(folder.toHtmlEscaped());
    if (c.isScanning())
        _matchHeader->setText(QStringLiteral("从") + link + QStringLiteral("中查找同名") + kind + QStringLiteral("文件..."));
    else if (c.matchList().isEmpty())
        _matchHeader->setText(QStringLiteral("从") + link + QStringLiteral("中未找到同名") + kind + QStringLiteral("文件"));
    else
        _matchHeader->setText(QStringLiteral("从") + link + QStringLiteral("中找到同名") + kind
                              + QStringLiteral("文件(%1)").arg(c.matchList().size()));
    _matchHeader->setToolTip(c.srcPath());
    _emptyText->setText(QStringLiteral("未找到任何同名") + kind + QStringLiteral("文件"));
    // The scan is tested first: the match list may be empty while it runs, and the note that
    // nothing was found would be premature.
    _matchList->setCurrentIndex(c.isScanning() ? 2 : c.matchList().isEmpty() ? 1 : 0);
    _setList(_matches, c.matchList(), _shownMatches);

    _raw->setChecked(c.desType() == 2);
    _jpg->setChecked(c.desType() == 1);
    _copy->setChecked(c.filterType() == 2);
    _move->setChecked(c.filterType() == 1);
    // The options for tags and remarks are offered unless the feature ties them to a photo list
    // and there is none.
    const bool marks = !_features.marksNeedPhotoList || hasPhotoList();
    // Under "移动" the row is hidden but keeps its room: nothing below it moves.
    QSizePolicy remarkPolicy = _remarkRow->sizePolicy();
    // Room is kept only if the options are offered at all. Without them the row closes up, since
    // switching between copy and move can then no longer make it appear.
    remarkPolicy.setRetainSizeWhenHidden(marks);
    _remarkRow->setSizePolicy(remarkPolicy);
    // Adding remarks to the file name is offered for copying only; the export to a table below it
    // is offered for both modes.
    _remarkRow->setVisible(marks && c.filterType() == 2);
    _remark->setChecked(c.needRemark());
    _remarkTxt->setVisible(marks);
    _remarkTxt->setChecked(c.needRemarkInTxt());
    for (QWidget *w : {static_cast<QWidget *>(_raw), static_cast<QWidget *>(_jpg), static_cast<QWidget *>(_copy),
                       static_cast<QWidget *>(_move), static_cast<QWidget *>(_remark), static_cast<QWidget *>(_remarkTxt),
                       static_cast<QWidget *>(_desField), static_cast<QWidget *>(_desButton)})
        w->setEnabled(idle);
    // Set apart from the loop above because this box may not exist.
    if (_distinct)
        _distinct->setEnabled(idle);
    const QString des = c.desPath().isEmpty() ? QStringLiteral("未选择") : c.desPath();
    _desField->setText(_desField->fontMetrics().elidedText(des, Qt::ElideMiddle, 180));
    // Once a run has started the place is fixed: the box and its button
    // look dimmed, and say why.
    const QString fixed = idle ? QString()
                          : c.status() == FilterBaseController::running ? QStringLiteral("分片过程中不能更改保存位置")
                                                                        : QStringLiteral("已完成分片，不能更改保存位置");
    // If either the path or the reason is empty, joining them gives just the other one; the line
    // break is put in only when both have text. In the idle state the tooltip is thus the full
    // path, which the field shows shortened.
    _desField->setToolTip(fixed.isEmpty() || c.desPath().isEmpty() ? c.desPath() + fixed
                                                                   : c.desPath() + QLatin1Char('\n') + fixed);
    _desButton->setToolTip(fixed);
    for (QPushButton *w : {_desField, _desButton})
        w->setCursor(idle ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _desIcon->setOpacity(idle ? 1.0 : 0.3);
    const QColor desText = !idle ? Theme::disabledText() : c.desPath().isEmpty() ? Theme::whiteAt(0.4) : Theme::text();
    _desField->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; text-align: left; padding: 0 10px; %2 }")
                                 .arg(Theme::fillStyle(Theme::inputFill(), 4), Theme::textStyle(desText, 13)));
    if (c.status() == FilterBaseController::running) {
        _bottom->setCurrentIndex(1);
        // Keeps the division below from failing when the total is still 0; the text goes on
        // showing the real total.
        const int total = qMax(1, c.total());
        _progressText->setText(QStringLiteral("正在分片...(%1/%2)").arg(c.doneCount()).arg(c.total()));
        // Whole percent, rounded down: 37 of 120 files give 3700 / 120 = 30. The cap holds the bar
        // at 100 should the count exceed the total.
        _progress->setValue(qMin(100, c.doneCount() * 100 / total));
    } else if (c.status() == FilterBaseController::finished) {
        _bottom->setCurrentIndex(2);
        // A run that extracted nothing is no success, and leaves nothing to look at.
        // "完成" only for a run without a failed file; the count of what was done either way.
        _doneText->setText(!c.wroteAny()             ? QStringLiteral("分片失败")
                           : c.failures().isEmpty() ? QStringLiteral("已完成分片%1个文件").arg(c.doneCount())
                                                    : QStringLiteral("已分片%1个文件").arg(c.doneCount()));
        _viewLink->setVisible(c.wroteAny());
        // Collects up to three parts into one line. Two failed files and one note give
        // "2个文件未能分片，1项未按要求完成"; an error of the backend is added as the last part.
        QStringList problems;
        if (!c.failures().isEmpty())
            problems << QStringLiteral("%1个文件未能分片").arg(c.failures().size());
        if (!c.notes().isEmpty())
            problems << QStringLiteral("%1项未按要求完成").arg(c.notes().size());
        if (!c.backendError().isEmpty())
            problems << QStringLiteral("失败：") + c.backendError();
        _failureText->setText(problems.join(QStringLiteral("，")));
        _failureText->setVisible(!problems.isEmpty());
        // Failures come first, then the notes. The backend's error is not among them, so it can
        // fill the text above while the list stays hidden.
        const QStringList lines = c.failures() + c.notes();
        _failureList->clear();
        _failureList->addItems(lines);
        for (int i = 0; i < _failureList->count(); ++i)
            _failureList->item(i)->setToolTip(_failureList->item(i)->text());
        _failureList->setVisible(!lines.isEmpty());
        // Makes room for what is visible: 96 px without problems, 116 px when there is only a
        // backend error and hence just the text, and 96 + 88 + 20 = 204 px with the list. The 4 px
        // added to the list's height match the spacing of the column.
        _bottom->setFixedHeight(kFilterBottomHeight + (lines.isEmpty() ? 0 : kFilterFailureListHeight + 4)
                                + (problems.isEmpty() ? 0 : 20));
    } else {
        _bottom->setCurrentIndex(0);
    }
}

void FilterDialogBase::startRun()
{
    // Only passes the press on; the bottom area switches to the progress when refresh() next finds
    // the run going.
    if (_c)
        _c->start();
}

void FilterDialogBase::closeDialog()
{
    // A dialog shown in an overlay host is taken down by that host. Outside of one it deletes
    // itself, but deferred, because the call can come from a click on one of its own buttons,
    // whose handler has to return first.
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this);
    else
        deleteLater();
}

void FilterDialogBase::requestClose()
{
    // Asks only during a run. Before and after one there is nothing to interrupt, so the dialog
    // closes at once.
    if (!_c || _c->status() != FilterBaseController::running) {
        closeDialog();
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("分片尚未完成");
    // The answer comes later, when this dialog may already be gone. The guarded pointer turns null
    // then, and the callback does nothing.
    QPointer<FilterDialogBase> self = this;
    options.callback = [self] {
        if (self)
            self->closeDialog();
    };
    // Pressing close again replaces the earlier question, so at most one is open. The new handle
    // is kept so that refresh() can withdraw the question once the run is over, and the destructor
    // along with the dialog.
    _closeQuestion.close();
    _closeQuestion = ViewUtil::showConfirmDialog(this, QStringLiteral("确定关闭吗？"), options);
}

void FilterDialogBase::showUnmatched()
{
    if (!_c)
        return;
    // The count in the title and the text in the box are taken once, at opening; later changes in
    // the controller do not reach them.
    const int count = int(_c->unmatched().size());
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(8);
    auto *box = new QPlainTextEdit(_c->unmatchedText());
    box->setObjectName(QStringLiteral("filterUnmatchedText"));
    box->setReadOnly(true);
    // Ten lines of text and 12 px for the edges: with a line spacing of 16 px that is 172 px.
    // Longer texts scroll.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 10 + 12);
    box->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 %2 border: 1px solid %3; }")
                           .arg(Theme::fillStyle(Theme::well(), 4), Theme::textStyle(Theme::text(), 13),
                                Theme::css(Theme::inputBorder())));
    column->addWidget(box);
    column->addWidget(Theme::label(QStringLiteral("· 检查是否选择了正确存放底片的文件夹"), 12, Theme::mutedText()));
    column->addWidget(Theme::label(QStringLiteral("· 检查对应的JPG/RAW文件是否已丢失"), 12, Theme::mutedText()));
    QPushButton *save = MessageDialog::makeButton(QStringLiteral("导出TXT"), true, 38);
    save->setObjectName(QStringLiteral("filterExportTxt"));
    column->addWidget(save);
    CommonDialogOptions options;
    options.maxWidth = 340;
    options.maxHeight = 500;
    options.title = QStringLiteral("部分未匹配（%1）").arg(count);
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("filterUnmatchedDialog"));
    dialog->setFixedWidth(340);
    ViewUtil::showMyDialog(this, dialog);
    QPointer<FilterDialogBase> self = this;
    // The connection is bound to the box and ends with it, while the guarded pointer covers the
    // case that the filter dialog goes first.
    connect(save, &QPushButton::clicked, box, [self, box] {
        // Without file dialogs on the platform, or with the filter dialog gone, the press has no
        // effect.
        FileDialogs *dialogs = platform::fileDialogs();
        if (!self || !dialogs)
            return;
        SaveLocationOptions save;
        save.title = QStringLiteral("导出TXT");
        // The time in milliseconds keeps the suggested names of successive exports apart, so one
        // does not propose to overwrite the last.
        save.suggestedName = QStringLiteral("部分未匹配_%1.txt").arg(QDateTime::currentMSecsSinceEpoch());
        save.filters = {{QStringLiteral("txt"), {QStringLiteral("txt")}}};
        // The path arrives in a callback, so the dialog and its controller are checked once more;
        // an empty path ends the export without a message.
        dialogs->saveLocation(save, self, [self](const QString &path) {
            if (path.isEmpty() || !self || !self->filterController())
                return;
            // The controller writes the file from its own current state, not from the text in the
            // box. Its result decides between the success message and the error with its reason.
            const FileFailure failure = self->filterController()->exportUnmatched(path);
            if (failure == FileFailure::none)
                ViewUtil::showInfoBar(self, {}, QStringLiteral("已保存"), InfoBarSeverity::success);
            else
                ViewUtil::showInfoBar(self, QStringLiteral("保存失败："), FileFailures::text(failure),
                                      InfoBarSeverity::error);
        });
    });
}

} // namespace vantrel
