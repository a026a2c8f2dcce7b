/*
 * Assembles the window of a local photo tool from a title bar, a notice line and a stack of five
 * bodies, and keeps it in step with a LocalPhotoController. The derived page calls build() once
 * its own part is constructed, and build() asks it for the pieces it supplies. From then on each
 * changed() notice runs refresh(), which picks the body from the controller's state and rewrites
 * the counts. Clicks go the other way, to the controller or to the derived page's virtual methods.
 * chooseFolder() runs the picker, the scan and the sort in turn and hands the result to its
 * caller.
 */
#include "page/tools/local_tool_page.h"

#include "controller/tools/local_photo_controller.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "platform/router.h"
#include "utils/file_util.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The framed square of a start panel.
class StartPanelFrame : public QPushButton
{
public:
    StartPanelFrame(std::optional<IconNames> icon, bool alwaysGreen) : _icon(icon), _alwaysGreen(alwaysGreen)
    {
        setFixedSize(236, 236);
        setCursor(Qt::PointingHandCursor);
        // paintEvent() takes its colour from underMouse(), so the button has to repaint when the
        // pointer enters or leaves. This attribute makes Qt do that.
        setAttribute(Qt::WA_Hover);
    }

protected:
    // Draws the whole button without calling QPushButton's own painting, so button text or a
    // pressed look would not appear.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x4B, 0x4B, 0x4E), 1));
        painter.setBrush(Theme::paneBackground());
        // The half-pixel inset keeps the 1-wide stroke inside the widget and on whole pixels: a
        // side of 236 gives a rectangle from 0.5 to 235.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        const bool green = _alwaysGreen || underMouse();
        const QColor colour = green ? Theme::accent() : Theme::text();
        if (!_icon) {
            // A plus, 40 wide, in strokes of 3.
            painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
            // QRectF gives the true middle, 118 for a side of 236, where the integer
            // QRect::center() would give 117. The strokes then run from 98 to 138.
            const QPointF centre = QRectF(rect()).center();
            painter.drawLine(centre - QPointF(20, 0), centre + QPointF(20, 0));
            painter.drawLine(centre - QPointF(0, 20), centre + QPointF(0, 20));
            return;
        }
        const QPixmap icon = IconFont::pixmap(*_icon, 40, colour.name(), devicePixelRatioF());
        // The target rectangle fixes the drawn size at 40 logical units whatever the pixmap's own
        // pixel count is; in a side of 236 it starts at 98.
        painter.drawPixmap(QRect(width() / 2 - 20, height() / 2 - 20, 40, 40), icon);
    }

private:
    std::optional<IconNames> _icon;
    bool _alwaysGreen;
};

} // namespace

// The click is connected with the panel as context, so it ends with the panel. onClick is called
// unchecked and must not be empty. The panel is returned without a parent; the caller has to place
// it in a layout.
QWidget *LocalToolPage::startPanel(std::optional<IconNames> icon, const QString &caption, bool alwaysGreen,
                                   std::function<void()> onClick)
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *frame = new StartPanelFrame(icon, alwaysGreen);
    frame->setObjectName(QStringLiteral("startPanel"));
    connect(frame, &QPushButton::clicked, panel, [onClick] { onClick(); });
    column->addWidget(frame, 0, Qt::AlignHCenter);
    QLabel *label = Theme::label(caption, 14, Theme::whiteAt(0.73));
    column->addWidget(label, 0, Qt::AlignHCenter);
    // The height adds up the frame (236), the spacing (16) and 24 for the caption, 276 in all. The
    // width of 260 leaves 12 on either side of the frame.
    panel->setFixedSize(260, 236 + 16 + 24);
    return panel;
}

// Equal stretches above and below hold the content at mid-height. The content becomes a child of
// the returned box, which itself has no parent until it is added somewhere.
QWidget *LocalToolPage::centred(QWidget *content)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

// Only stores the arguments and sets the background. The pieces come from pure virtual methods,
// which cannot reach the derived class while this constructor runs, so they wait for build().
// Until then the widget pointers are null and refresh() must not be called.
LocalToolPage::LocalToolPage(LocalPhotoController *controller, const QString &title,
                             LocalPhotoGrid::Options gridOptions, QWidget *parent)
    : QWidget(parent), _controller(controller), _title(title), _gridOptions(std::move(gridOptions))
{
    setAttribute(Qt::WA_StyledBackground);
    // In a style sheet selector "--" stands for the "::" of a namespace. Naming the class keeps
    // the fill on the page itself instead of passing it on to the children.
    setStyleSheet(QStringLiteral("vantrel--LocalToolPage { %1 }").arg(Theme::fillStyle(Theme::pageBackground())));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::pageBackground());
    setPalette(palette);
}

LocalToolPage::~LocalToolPage() = default;

QPushButton *LocalToolPage::button(const QString &text, bool filled, int width, int height)
{
    auto *button = new QPushButton(text);
    button->setFixedSize(width, height);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(13));
    button->setStyleSheet(Theme::toolButtonStyle(filled));
    return button;
}

// To be called once. The title bar comes first, so addSourceWidgets() and addActionWidgets() run
// before startScreen() and noDataScreen(). refreshPieces() is first called at the very end, when
// all the pieces exist.
void LocalToolPage::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(_buildTitleBar());
    _notice = Theme::label(QString(), 13, Theme::warning());
    _notice->setObjectName(QStringLiteral("toolNotice"));
    _notice->setWordWrap(true);
    // Plain text keeps characters such as "<" in a message from being read as markup.
    _notice->setTextFormat(Qt::PlainText);
    _notice->setContentsMargins(20, 8, 20, 8);
    _notice->setAttribute(Qt::WA_StyledBackground);
    _notice->setStyleSheet(QStringLiteral("#toolNotice { %1 %2 }")
                               .arg(Theme::fillStyle(Theme::whiteAt(0.04)), Theme::textStyle(Theme::warning(), 13)));
    _notice->hide();
    column->addWidget(_notice);

    _stack = new QStackedWidget;
    _start = startScreen();
    _stack->addWidget(_start);

    _progress = centred(_buildProgressBox());
    _stack->addWidget(_progress);

    _noData = noDataScreen();
    _stack->addWidget(_noData);
    _noSelection = centred(Theme::label(QStringLiteral("您还未选择任何照片~"), 14, Theme::faintText()));
    _stack->addWidget(_noSelection);
    _grid = new LocalPhotoGrid(_controller, _gridOptions);
    // The menu index tells which list the row counts in: 0 is all photos, anything else the
    // selected ones.
    connect(_grid, &LocalPhotoGrid::openRequested, this,
            [this](int row) { openViewer(_controller->menuIndex() != 0, row); });
    _stack->addWidget(_grid);
    column->addWidget(_stack, 1);

    // Connected only now because refresh() uses the widgets made above without checking them. The
    // direct call after it shows the state the controller already has.
    connect(_controller, &LocalPhotoController::changed, this, [this] { refresh(); });
    refresh();
}

// The bar: the title, what follows it (the view switch and the source's
// widgets), a drag area, the selection link, the actions and the close.
QWidget *LocalToolPage::_buildTitleBar()
{
    _titleBar = new QWidget;
    _titleBar->setObjectName(QStringLiteral("toolTitleBar"));
    _titleBar->setFixedHeight(44);
    _titleBar->setAttribute(Qt::WA_StyledBackground);
    _titleBar->setStyleSheet(QStringLiteral("#toolTitleBar { %1 }").arg(Theme::fillStyle(Theme::sidePanel())));
    auto *row = new QHBoxLayout(_titleBar);
    row->setContentsMargins(20, 0, 0, 0);
    row->setSpacing(12);
    QLabel *title = Theme::label(_title, 18, Theme::text());
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    row->addWidget(title);

    // The separator, the view switch and the source widgets share one parent so that refresh() can
    // hide them together while no folder is chosen.
    _afterTitle = new QWidget;
    auto *after = new QHBoxLayout(_afterTitle);
    after->setContentsMargins(0, 0, 0, 0);
    after->setSpacing(12);
    auto *separator = new QWidget;
    separator->setFixedSize(1, 16);
    separator->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.2)));
    after->addWidget(separator);
    _viewSwitch = new QComboBox;
    _viewSwitch->setObjectName(QStringLiteral("viewSwitch"));
    _viewSwitch->setFixedHeight(34);
    _viewSwitch->setMinimumWidth(130);
    _viewSwitch->setFont(Theme::font(13));
    _viewSwitch->setStyleSheet(QStringLiteral("QComboBox { %1 %2 border: none; padding: 0 10px; }"
                                              "QComboBox QAbstractItemView { %3 %2 selection-background-color: %4; }")
                                   .arg(Theme::fillStyle(Theme::whiteAt(0.06), 4), Theme::textStyle(Theme::text()),
                                        Theme::fillStyle(Theme::sidePanel()), Theme::css(Theme::whiteAt(0.1))));
    // The item data is the menu index handed to the controller. The texts stay empty here because
    // refresh() writes them with the current counts.
    _viewSwitch->addItem(QString(), 0);
    _viewSwitch->addItem(QString(), 1);
    // activated is sent only for a choice by the user. The setCurrentIndex() in refresh()
    // therefore does not come back to the controller as another change.
    connect(_viewSwitch, &QComboBox::activated, this,
            [this](int index) { _controller->changeMenuIndex(_viewSwitch->itemData(index).toInt()); });
    // The switch is added exactly once, before or after the source widgets, as the derived page
    // prefers.
    if (viewSwitchFirst())
        after->addWidget(_viewSwitch);
    addSourceWidgets(after);
    if (!viewSwitchFirst())
        after->addWidget(_viewSwitch);
    row->addWidget(_afterTitle);

    // The drag area is the only stretching item of the row, so it takes the spare width and pushes
    // the link, the actions and the close button to the right edge.
    auto *drag = new MyDragToMoveArea(new QWidget);
    drag->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(drag, 1);

    _selectedLink = Theme::label(QString(), 14, Theme::text());
    _selectedLink->setObjectName(QStringLiteral("selectedLink"));
    _selectedLink->setTextFormat(Qt::RichText);
    _selectedLink->setCursor(Qt::PointingHandCursor);
    // The label's text is an HTML link, hence the rich text format above. A click on it opens the
    // selected photos from the first one, whichever view is showing.
    connect(_selectedLink, &QLabel::linkActivated, this, [this] { openViewer(true, 0); });
    row->addWidget(_selectedLink);
    row->addSpacing(28);
    addActionWidgets(row);

    auto *close = new QPushButton(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("toolClose"));
    close->setFixedSize(60, 44);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; %1 background: transparent; }"
                                        "QPushButton:hover, QPushButton:pressed { %2 %3 }")
                             .arg(Theme::textStyle(Theme::faintText(), 14), Theme::textStyle(Theme::text()),
                                  Theme::fillStyle(Theme::whiteAt(0.08))));
    connect(close, &QPushButton::clicked, this, [this] { closeRequested(); });
    row->addWidget(close);
    return _titleBar;
}

// The import's progress, with "停止导入".
QWidget *LocalToolPage::_buildProgressBox()
{
    auto *progressBox = new QWidget;
    auto *progressColumn = new QVBoxLayout(progressBox);
    progressColumn->setSpacing(10);
    _progressBar = new QProgressBar;
    _progressBar->setObjectName(QStringLiteral("importProgress"));
    _progressBar->setFixedSize(300, 6);
    _progressBar->setTextVisible(false);
    // The bar works in percent; refresh() turns the photo counts into this range.
    _progressBar->setRange(0, 100);
    _progressBar->setStyleSheet(Theme::progressStyle(Theme::whiteAt(0.1)));
    progressColumn->addWidget(_progressBar, 0, Qt::AlignHCenter);
    _progressText = Theme::label(QString(), 12, Theme::secondaryText());
    _progressText->setObjectName(QStringLiteral("importProgressText"));
    progressColumn->addWidget(_progressText, 0, Qt::AlignHCenter);
    // A big folder can be cut short: what was read so far stays listed.
    auto *stop = new QPushButton(QStringLiteral("停止导入"));
    stop->setObjectName(QStringLiteral("cancelImport"));
    stop->setCursor(Qt::PointingHandCursor);
    stop->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; %1 }").arg(Theme::textStyle(Theme::accent(), 12)));
    connect(stop, &QPushButton::clicked, this, [this] { _controller->cancelImport(); });
    progressColumn->addWidget(stop, 0, Qt::AlignHCenter);
    return progressBox;
}

// Derives everything shown from the controller, so it can be called at any time after build(). The
// order of the tests matters: a missing folder wins over everything, and loading comes before the
// empty checks because a running import may not have listed a photo yet.
void LocalToolPage::refresh()
{
    LocalPhotoController *c = _controller;
    if (!c->folderPath())
        _body = Body::start;
    else if (c->isLoading())
        _body = Body::progress;
    else if (c->menuIndex() == 0 && c->photoList().isEmpty())
        _body = Body::noData;
    else if (c->menuIndex() != 0 && c->selectedPhotoList().isEmpty())
        _body = Body::noSelection;
    else
        _body = Body::grid;
    // Indexed by the value of Body, so the order must match the enum: noSelection is 3 and picks
    // _noSelection. A new body needs its entry at the same position in both.
    QWidget *pages[] = {_start, _progress, _noData, _noSelection, _grid};
    _stack->setCurrentWidget(pages[int(_body)]);

    const int listed = int(c->photoList().size());
    const int total = c->totalCount();
    // A total of 0 would divide by zero and shows an empty bar instead. The division drops the
    // fraction, so 45 of 200 gives 22, and qMin caps the value should more be listed than the
    // total says.
    _progressBar->setValue(total > 0 ? qMin(100, listed * 100 / total) : 0);
    _progressText->setText(QStringLiteral("正在导入...(%1/%2)").arg(listed).arg(total));

    _afterTitle->setVisible(bool(c->folderPath()));
    const int selected = c->getSelectedCount();
    _viewSwitch->setItemText(0, QStringLiteral("全部照片 %1").arg(allPhotosCount()));
    _viewSwitch->setItemText(1, QStringLiteral("已选照片 %1").arg(selected));
    _viewSwitch->setCurrentIndex(c->menuIndex() != 0 ? 1 : 0);
    _selectedLink->setVisible(selected > 0);
    _selectedLink->setText(QStringLiteral("已选 <a href=\"#\" style=\"color:#00E64B;\">%1</a> 张").arg(selected));
    // Called last, so the derived page sees the new body() and the updated counts.
    refreshPieces();
}

int LocalToolPage::allPhotosCount() const
{
    return _controller->totalCount();
}

// then runs only after a folder was chosen and scanned. Without a dialog service, or when the
// picker is cancelled, nothing happens and the caller is not told. It does run for a folder
// without photos, so the caller must handle an empty list.
void LocalToolPage::chooseFolder(std::function<void(const QString &folder, const QStringList &files)> then)
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    dialogs->openFolder(QStringLiteral("选择文件夹"), {}, this, [this, then](const QString &folder) {
        if (folder.isEmpty())
            return;
        const DialogHandle loading =
            ViewUtil::showLoading(QStringLiteral("正在从 ") + folder + QStringLiteral(" 中加载图片..."));
        FileUtil::getAllJpegFiles(folder, this, [folder, then, loading](const FileUtil::Scan &scan) {
            // The loading dialog goes before the result is handed on, so it does not stay up over
            // whatever then() opens.
            ViewUtil::hideLoading(loading);
            // The scan is const and the sort works in place, so it needs a copy.
            QStringList files = scan.files;
            LocalPhotoController::sortByFileName(files);
            then(folder, files);
        });
    });
}

// As the router's current page it is popped; without a router, or when another page is current,
// the widget closes itself.
void LocalToolPage::closePage()
{
    if (Router *router = Router::shared(); router && router->currentPage() == this)
        router->pop();
    else
        close();
}

} // namespace vantrel
