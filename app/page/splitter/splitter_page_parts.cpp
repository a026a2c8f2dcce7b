/*
 * Supplies the widgets and page steps that the splitter pages build on. A group box binds a
 * preview and, if a SplitterView is given, the editing actions to one group; its menu calls back
 * into the view or, after a confirmation, into the SplitterModel. The title bar's mode switch
 * works in a loop: a click calls switchMode(), and the model's changed signal restyles the buttons
 * and shows or hides the switch.
 */
#include "page/splitter/splitter_view.h"

#include "controller/splitter/splitter_model.h"
#include "iconfont/icon_font.h"
#include "page/splitter/splitter_dialogs.h"
#include "platform/router.h"
#include "widget/container_with_more.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// What both splitter pages share around the working area: a group box, the
// page's look, the import progress, closing, and the title bar.

namespace vantrel {

// Without a view the box offers only the preview; with one, the menu gains the actions that change
// the group. The box shows name, cover and count as they are now and doesn't follow the model, so
// a changed group needs a new box.
QWidget *SplitterView::groupBox(SplitterModel *model, const PhotoGroupPtr &group, SplitterView *view)
{
    auto *box = new QWidget;
    box->setFixedSize(150, 154);
    box->setObjectName(QStringLiteral("groupBox"));
    box->setProperty("groupName", group->name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Two strips above the cover look like further photos behind it: the upper one is narrower and
    // fainter. With their gaps they take 10 pixels, cover and spacing 116 more, which leaves 28 of
    // the 154 for the name.
    for (int inset : {16, 8}) {
        auto *bar = new QWidget;
        bar->setFixedHeight(3);
        bar->setStyleSheet(QStringLiteral("background: rgba(255,255,255,%1); border-top-left-radius: 2px;"
                                          " border-top-right-radius: 2px;").arg(inset == 16 ? 0.12 : 0.22));
        auto *holder = new QHBoxLayout;
        holder->setContentsMargins(inset, 0, inset, 0);
        holder->addWidget(bar);
        column->addLayout(holder);
        column->addSpacing(2);
    }
    auto *cover = new SplitterThumb(group->photos.isEmpty() ? QString() : group->photos.first()->path, true);
    cover->setObjectName(QStringLiteral("groupCover"));
    cover->setFixedSize(150, 108);
    cover->setBadge(int(group->photos.size()));
    cover->setCursor(Qt::PointingHandCursor);
    column->addWidget(cover);
    column->addSpacing(8);
    QLabel *name = Theme::label({}, 13);
    name->setObjectName(QStringLiteral("groupName"));
    // The name is set after the label exists because its font decides where to cut at 150 pixels.
    // The tooltip holds the full name.
    name->setText(name->fontMetrics().elidedText(group->name, Qt::ElideRight, 150));
    name->setToolTip(group->name);
    column->addWidget(name);
    column->addStretch();

    // The actions may run after the box is gone, as when the page has been rebuilt. The QPointer
    // then reads null and the preview is skipped.
    QPointer<QWidget> context = box;
    auto preview = [model, group, context] {
        if (context)
            GroupPreviewDialog::open(context, model, group);
    };
    ContainerWithMore::Options options;
    options.background = Theme::blackAt(0);
    options.radius = 4;
    options.moreOffset = 24;
    options.menu.append(MenuFlyoutItem::entry(QStringLiteral("预览"), preview));
    if (view) {
        QPointer<SplitterView> v = view;
        // Turns a SplitterView method into a menu action for this group. The view is tested when
        // the action runs, not when it is made, so an action that outlives the view does nothing.
        auto act = [v, group](void (SplitterView::*step)(const PhotoGroupPtr &)) {
            return [v, group, step] {
                if (v)
                    (v->*step)(group);
            };
        };
        options.menu.append(MenuFlyoutItem::entry(QStringLiteral("重命名"), act(&SplitterView::renameGroup)));
        options.menu.append(MenuFlyoutItem::entry(QStringLiteral("复制分组"), act(&SplitterView::copyGroup)));
        options.menu.append(MenuFlyoutItem::entry(QStringLiteral("复制分组并命名"), act(&SplitterView::copyGroupByNames)));
        options.menu.append(MenuFlyoutItem::entry(QStringLiteral("解散分组"), [v, group, model] {
            if (!v)
                return;
            ConfirmDialogOptions ask;
            ask.content = QStringLiteral("解散后，该分组的照片将重置为待分组");
            // Holds the model and the group but not the view, so the confirmed step doesn't depend
            // on the view still being there.
            ask.callback = [model, group] { model->cancelGroup(group); };
            ViewUtil::showConfirmDialog(v, QStringLiteral("确定要解散该分组吗？"), ask);
        }));
        options.menu.append(MenuFlyoutItem::entry(QStringLiteral("删除分组及照片"), [v, group, model] {
            if (!v)
                return;
            ConfirmDialogOptions ask;
            ask.content = QStringLiteral("解散后，该分组的照片将会一并删除");
            ask.callback = [model, group] { model->deleteGroup(group); };
            ViewUtil::showConfirmDialog(v, QStringLiteral("确定要删除该分组吗？"), ask);
        }));
    }
    options.onPressed = preview;
    auto *container = new ContainerWithMore(box, options);
    container->setObjectName(QStringLiteral("groupBoxContainer"));
    return container;
}

void SplitterView::preparePage(QWidget *page, const QString &objectName)
{
    page->setObjectName(objectName);
    page->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one object, so the background isn't inherited by the page's
    // children. It works only while the object name stays the one set above.
    page->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(objectName, Theme::fillStyle(Theme::pageBackground())));
}

// Hands the bar and the label back through the references, for showProgress() to fill. Both belong
// to the returned screen by way of its layout, so the pointers are good only as long as it lives.
QWidget *SplitterView::importProgress(QProgressBar *&bar, QLabel *&text)
{
    auto *screen = new QWidget;
    auto *column = new QVBoxLayout(screen);
    column->addStretch();
    bar = new QProgressBar;
    bar->setFixedSize(300, 6);
    bar->setTextVisible(false);
    bar->setStyleSheet(Theme::progressStyle(Theme::whiteAt(0.12)));
    column->addWidget(bar, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    text = Theme::label({}, 14);
    text->setObjectName(QStringLiteral("importProgress"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch();
    return screen;
}

void SplitterView::showProgress(QProgressBar *bar, QLabel *text, int done, int total)
{
    // A QProgressBar whose minimum and maximum are both 0 shows a busy animation; at least 1 keeps
    // an empty import a plain empty bar. The text still gives the true total, as in (0/0).
    bar->setMaximum(std::max(1, total));
    bar->setValue(done);
    text->setText(QStringLiteral("正在导入...(%1/%2)").arg(done).arg(total));
}

// Popping removes whatever page is current, so it is done only if that is this page. A page
// outside the router, or one not on top, is closed as a widget.
void SplitterView::closePage(QWidget *page)
{
    if (Router *router = Router::shared(); router && router->currentPage() == page)
        router->pop();
    else
        page->close();
}

QWidget *SplitterView::titleBar(const QString &title, bool closeAtLeft, std::function<void()> onClose, QWidget *extra)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("splitterTitleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#splitterTitleBar { %1 }").arg(Theme::fillStyle(Theme::paneBackground())));
    bar->setFixedHeight(44);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFixedSize(28, 28);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(IconFont::icon(IconNames::guanbi, 14, Theme::text().name()));
    close->setStyleSheet(Theme::hoverFillStyle(Theme::whiteAt(0.12), 14));
    connect(close, &QPushButton::clicked, bar, [onClose = std::move(onClose)] { onClose(); });
    if (closeAtLeft)
        row->addWidget(close);
    row->addWidget(Theme::label(title, 15));
    // Stretches over the free width, so it pushes what follows to the right end and gives the
    // window a wide area to be dragged by.
    row->addWidget(new MyDragToMoveArea(new QWidget), 1);
    if (extra)
        row->addWidget(extra);
    if (!closeAtLeft)
        row->addWidget(close);

    // A child of the bar but not part of its row, so the widths of the title and the buttons don't
    // shift it.
    auto *modes = new QWidget(bar);
    modes->setObjectName(QStringLiteral("modeSwitch"));
    modes->setAttribute(Qt::WA_StyledBackground);
    modes->setStyleSheet(QStringLiteral("#modeSwitch { %1 }").arg(Theme::fillStyle(Theme::pageBackground().darker(115), 6)));
    auto *pair = new QHBoxLayout(modes);
    pair->setContentsMargins(3, 3, 3, 3);
    pair->setSpacing(0);
    QPushButton *buttons[2];
    for (int i = 0; i < 2; ++i) {
        buttons[i] = new QPushButton(i == 0 ? QStringLiteral("快速分组") : QStringLiteral("点选分组"));
        buttons[i]->setObjectName(i == 0 ? QStringLiteral("quickMode") : QStringLiteral("selectMode"));
        buttons[i]->setFixedSize(88, 28);
        buttons[i]->setCursor(Qt::PointingHandCursor);
        buttons[i]->setFont(Theme::font(13));
        // Modes count from 1: the first button is mode 1, which refresh compares with below, and
        // the second is mode 2.
        const int mode = i + 1;
        connect(buttons[i], &QPushButton::clicked, this, [this, mode] { switchMode(mode); });
        pair->addWidget(buttons[i]);
    }
    auto refresh = [this, modes, b0 = buttons[0], b1 = buttons[1]] {
        modes->setVisible(!_model->photos.isEmpty());
        for (QPushButton *b : {b0, b1}) {
            // True for the first button in mode 1 and for the second in any other mode: in mode 2
            // the first compares true with false, the second false with false.
            const bool active = (b == b0) == (_model->groupMode == 1);
            const QString chosen = Theme::fillStyle(Theme::inputFill(), 4);
            b->setStyleSheet(active ? QStringLiteral("QPushButton { %1 %2 border: none; }").arg(chosen, Theme::textStyle(Theme::text()))
                                    : QStringLiteral("QPushButton { background: transparent; %1 border: none; border-radius: 4px; }"
                                                     "QPushButton:hover { %2 }")
                                          .arg(Theme::textStyle(Theme::faintText()), chosen));
        }
    };
    // With the switch as context the connection ends when it is destroyed, and its buttons, which
    // refresh uses, go with it. The call after it sets the first look, before any signal has come.
    connect(_model, &SplitterModel::changed, modes, refresh);
    refresh();
    // No layout sizes the switch, so it takes its own size here: two 88 wide buttons and the
    // margins make 182 by 34.
    modes->adjustSize();
    // Sends the bar's events through this view's filter; the property leads from the bar to its
    // switch.
    bar->installEventFilter(this);
    bar->setProperty("modeSwitch", QVariant::fromValue<QObject *>(modes));
    return bar;
}

} // namespace vantrel
