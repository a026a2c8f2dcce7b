/*
 * Builds the widgets that the batch tools share and carries out their common steps: importing
 * photos, opening and closing the frame, and showing the progress and result of a run. The
 * functions keep no state of their own; what belongs together travels in the FolderField and
 * RunFoot structs, which the caller keeps and passes back. For a run, runFoot creates the widgets,
 * showRunState picks which of them are in view, and showRunResult then fills in the outcome, in
 * this order.
 */
#include "page/tools/batch_tool_views.h"

#include "iconfont/icon_font.h"
#include "platform/file_dialogs.h"
#include "platform/file_opener.h"
#include "platform/platform_services.h"
#include "widget/common_dialog.h"
#include "widget/image_files.h"
#include "widget/progress_ring.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Lines of the failure list in view at once, and its padding above and
// below them (its style sheet's).
constexpr int kFailureLinesShown = 2;
constexpr int kFailureListPadding = 2;

} // namespace

namespace BatchToolViews {

QSlider *slider(int min, int max, int value)
{
    auto *slider = new QSlider(Qt::Horizontal);
    // The range goes first because setValue clips to it: with Qt's default of 0 to 99, a value of
    // 150 would be cut to 99.
    slider->setRange(min, max);
    slider->setValue(value);
    slider->setFixedHeight(22);
    // The handle of 14 px sits on a groove of 4 px, so it needs a margin of -5 px above and below:
    // 4 + 5 + 5 = 14.
    slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; %1 }"
                       "QSlider::sub-page:horizontal { %2 }"
                       "QSlider::sub-page:horizontal:disabled { %3 }"
                       "QSlider::handle:horizontal { width: 14px; height: 14px; margin: -5px 0; %4 }"
                       "QSlider::handle:horizontal:disabled { %5 }")
            .arg(Theme::fillStyle(Theme::whiteAt(0.16), 2), Theme::fillStyle(Theme::accent(), 2),
                 Theme::fillStyle(Theme::accentAt(0.35)), Theme::fillStyle(Theme::text(), 7),
                 Theme::fillStyle(Theme::controlGrey())));
    return slider;
}

QPushButton *accentButton(const QString &text, int width)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(width, 40);
    button->setFont(Theme::font(14));
    button->setStyleSheet(
        QStringLiteral("QPushButton { %1 color: %2; border: none; font-weight: bold; } QPushButton:hover { %3 }")
            .arg(Theme::fillStyle(Theme::accent(), 8), Theme::css(Theme::pageBackground()),
                 Theme::fillStyle(Theme::accentHover())));
    return button;
}

QPushButton *closeButton()
{
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("batchToolClose"));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(Theme::hoverFillStyle(Theme::whiteAt(0.08), 20));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    auto *icon = new IconFont(IconNames::guanbi, 16, Theme::text().name());
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon, 0, Qt::AlignCenter);
    return button;
}

FolderField folderField(QWidget *owner, std::function<void()> choose)
{
    FolderField field;
    field.widget = new QWidget;
    auto *row = new QHBoxLayout(field.widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // A long path is cut in its middle, so that both the drive and the
    // folder's own name stay in sight; the tool tip holds it whole.
    field.text = new ElidedLabel(Qt::ElideMiddle);
    Theme::styleLabel(field.text, 12, Theme::text());
    field.text->setContentsMargins(8, 0, 8, 0);
    field.text->setObjectName(QStringLiteral("batchToolFolderText"));
    field.text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With its width hint ignored, a long path is elided instead of widening the column.
    field.text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    field.text->setFixedHeight(32);
    field.text->setCursor(Qt::PointingHandCursor);
    row->addWidget(field.text, 1);
    field.button = new QPushButton;
    field.button->setObjectName(QStringLiteral("batchToolFolderButton"));
    field.button->setFixedSize(32, 32);
    field.button->setCursor(Qt::PointingHandCursor);
    field.button->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; } QPushButton:hover { %2 }")
                                    .arg(Theme::fillStyle(Theme::fieldFill(), 6), Theme::fillStyle(Theme::fieldHover())));
    auto *iconRow = new QHBoxLayout(field.button);
    iconRow->setContentsMargins(0, 0, 0, 0);
    auto *icon = new IconFont(IconNames::dakaiwenjianjia, 15, Theme::text().name());
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    iconRow->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(field.button);
    // choose is copied here and moved into the click filter further down; moving it first would
    // leave the button with an empty function.
    QObject::connect(field.button, &QPushButton::clicked, owner, choose);
    // The text stays selectable; a plain click on it chooses too.
    struct Clicks : QObject
    {
        std::function<void()> choose;
        // Sees the release before the label does. A drag that marked text has left a selection by
        // then and doesn't choose; returning false in each case passes the event on, so selecting
        // keeps working.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = static_cast<QWidget *>(watched);
            if (event->type() == QEvent::MouseButtonRelease && widget->isEnabled()
                && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                && !static_cast<QLabel *>(widget)->hasSelectedText())
                choose();
            return false;
        }
    };
    auto *clicks = new Clicks;
    clicks->setParent(field.text);
    clicks->choose = std::move(choose);
    field.text->installEventFilter(clicks);
    return field;
}

// The text colour depends on whether there is a path, so the style is set anew at each call. With
// an empty path the placeholder is shown and the tool tip stays empty.
void showFolder(const FolderField &field, const QString &path, const QString &placeholder)
{
    field.text->setFullText(path.isEmpty() ? placeholder : path);
    field.text->setToolTip(path);
    field.text->setStyleSheet(QStringLiteral("QLabel { %1 %2 }")
                                  .arg(Theme::fillStyle(Theme::fieldFill(), 6),
                                       Theme::textStyle(path.isEmpty() ? Theme::faintText() : Theme::text())));
}

// Handles the release itself instead of using clicked, because the callback needs the pointer's
// global position. As with a usual button, a release outside the box does nothing.
QPushButton *importBox(int side, std::function<void(const QPoint &globalPos)> onClick)
{
    struct Box : QPushButton
    {
        std::function<void(const QPoint &)> onClick;
        void mouseReleaseEvent(QMouseEvent *event) override
        {
            // The base class goes first, so that the button has left its pressed state before the
            // callback runs.
            QPushButton::mouseReleaseEvent(event);
            if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
                onClick(event->globalPosition().toPoint());
        }
    };
    auto *box = new Box;
    box->onClick = std::move(onClick);
    box->setObjectName(QStringLiteral("batchToolImportBox"));
    box->setFixedSize(side, side);
    box->setCursor(Qt::PointingHandCursor);
    box->setText(QStringLiteral("+"));
    QFont font = Theme::font(side / 3);
    font.setWeight(QFont::Light);
    box->setFont(font);
    box->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: 1px dashed %3; } QPushButton:hover { %4 }")
                           .arg(Theme::fillStyle(Theme::whiteAt(0.06), 12), Theme::textStyle(Theme::accent()),
                                Theme::css(Theme::whiteAt(0.24)), Theme::fillStyle(Theme::whiteAt(0.1))));
    return box;
}

// Offers two ways to photos: a folder that is scanned, or files picked directly. The choices are
// answered later, when the owner may already be gone, so the steps test self again before going
// on. An empty path or an empty choice of files ends without calling found.
void openImportMenu(QWidget *owner, const QPoint &globalPos, const QString &filesText,
                    std::function<void(const QStringList &files)> found)
{
    QPointer<QWidget> self(owner);
    ImageFiles::openMenu(
        owner, globalPos,
        [self, found] {
            FileDialogs *dialogs = platform::fileDialogs();
            if (!self || !dialogs)
                return;
            dialogs->openFolder(QStringLiteral("选择文件夹"), {}, self, [self, found](const QString &path) {
                if (self && !path.isEmpty())
                    ImageFiles::scanFolder(self, path, QStringLiteral("未找到任何相应的图片文件"), found);
            });
        },
        [self, found] {
            if (self)
                ImageFiles::choose(self, [self, found](const QStringList &files) {
                    if (self && !files.isEmpty())
                        found(files);
                });
        },
        filesText);
}

QStringList droppedPhotos(const QStringList &paths)
{
    return ImageFiles::dropped(paths);
}

// Takes the frame's limits from the body's current size, so the body needs its final size before
// this call; a body of 1000 x 660 gives a frame limited to the same. closed may be empty, and it
// isn't told the dialog's result.
DialogHandle openFrame(QWidget *context, QWidget *body, const QString &frameName, std::function<void()> closed)
{
    CommonDialogOptions options;
    options.maxWidth = body->width();
    options.maxHeight = body->height();
    options.showTitleBar = false;
    options.backgroundColor = Theme::dialogGround();
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(frameName);
    MyDialogOptions route;
    route.onClosed = [closed = std::move(closed)](const QVariant &) {
        if (closed)
            closed();
    };
    return ViewUtil::showMyDialog(context, dialog, std::move(route));
}

// Climbs from the body's parent to the nearest CommonDialog and closes only that one, so a dialog
// further out stays open. With a null body, or one outside a frame, the loop ends with nothing
// done.
void closeFrameOf(QWidget *body)
{
    for (QWidget *w = body ? body->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *frame = qobject_cast<CommonDialog *>(w)) {
            frame->close();
            return;
        }
}

void confirmClose(QWidget *body, const QString &title, const QString &content)
{
    QPointer<QWidget> self(body);
    ConfirmDialogOptions options;
    options.content = content;
    // If the body is deleted while the question is open, self turns null and closeFrameOf does
    // nothing.
    options.callback = [self] { closeFrameOf(self); };
    ViewUtil::showConfirmDialog(body, title, std::move(options));
}

// Adds the start button, the optional progress row, the summary, the failure list and the done
// button to the column from top to bottom. Only the summary and the list are hidden here;
// showRunState has to be called to choose among the rest. owner is the context of both click
// connections, so they end with it.
RunFoot runFoot(QWidget *owner, QVBoxLayout *column, const RunFootSpec &spec, std::function<void()> start,
                std::function<QString()> folder)
{
    RunFoot foot;
    foot.start = accentButton(spec.startText);
    foot.start->setObjectName(spec.startName);
    QObject::connect(foot.start, &QPushButton::clicked, owner, std::move(start));
    column->addWidget(foot.start, 0, Qt::AlignHCenter);
    // Without a progress name the row and its label aren't created, which is why showRunState
    // tests running before it touches either.
    if (!spec.progressName.isEmpty()) {
        foot.running = new QWidget;
        auto *row = new QHBoxLayout(foot.running);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addStretch(1);
        row->addWidget(new ProgressRing(16));
        foot.progress = Theme::label({}, 13);
        foot.progress->setObjectName(spec.progressName);
        row->addWidget(foot.progress);
        row->addStretch(1);
        // As high as the start button, so that swapping the two at the start of a run doesn't
        // shift the widgets below.
        foot.running->setFixedHeight(40);
        column->addWidget(foot.running);
    }
    foot.summary = Theme::label({}, 12, Theme::failureText());
    foot.summary->setObjectName(QStringLiteral("batchToolSummary"));
    foot.summary->setWordWrap(true);
    foot.summary->hide();
    column->addWidget(foot.summary);
    foot.failures = new QListWidget;
    foot.failures->setObjectName(QStringLiteral("batchToolFailures"));
    foot.failures->setFocusPolicy(Qt::NoFocus);
    foot.failures->setSelectionMode(QAbstractItemView::NoSelection);
    foot.failures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    foot.failures->setTextElideMode(Qt::ElideMiddle);
    foot.failures->setStyleSheet(QStringLiteral("QListWidget { %1 %2 border: none; padding: %3px 4px; }")
                                     .arg(Theme::fillStyle(Theme::well(), 6), Theme::textStyle(Theme::whiteAt(0.87), 12))
                                     .arg(kFailureListPadding));
    foot.failures->hide();
    column->addWidget(foot.failures);
    foot.done = accentButton(spec.doneText);
    foot.done->setObjectName(spec.doneName);
    // The folder is asked for at the click, so a destination changed after set-up is the one
    // opened.
    QObject::connect(foot.done, &QPushButton::clicked, owner, [folder = std::move(folder)] {
        if (folder)
            openFolder(folder());
    });
    column->addWidget(foot.done, 0, Qt::AlignHCenter);
    return foot;
}

// Shows the start button, the progress row or the done button, depending on the state. The idle
// and running states also hide the last run's outcome, while finished leaves the summary and the
// list to showRunResult.
void showRunState(const RunFoot &foot, RunState state, const QString &progress)
{
    foot.start->setVisible(state == RunState::idle);
    if (foot.running) {
        foot.running->setVisible(state == RunState::running);
        foot.progress->setText(progress);
    }
    foot.done->setVisible(state == RunState::finished);
    if (state != RunState::finished) {
        foot.summary->hide();
        foot.failures->hide();
    }
}

// Call this after showRunState with finished: that shows the done button in any case, and this
// hides it again when nothing was written. An empty summary or failure list hides its widget.
void showRunResult(const RunFoot &foot, const QString &summary, const QStringList &failures, bool anyWritten,
                   const QString &doneText)
{
    foot.summary->setText(summary);
    foot.summary->setVisible(!summary.isEmpty());
    foot.failures->clear();
    foot.failures->addItems(failures);
    // Whole lines only: up to two in view, the rest behind a scroll bar,
    // and the list never reaches under the button below it.
    if (!failures.isEmpty()) {
        // The items must be in the list by now, since the first row's size hint gives the line
        // height. With lines of 16 px, one failure gives 16 + 4 = 20 and no scroll bar, two give
        // 36, and five give the same 36 with the bar on.
        const int row = std::max(foot.failures->sizeHintForRow(0), foot.failures->fontMetrics().height());
        const int shown = int(std::min<qsizetype>(failures.size(), kFailureLinesShown));
        foot.failures->setFixedHeight(shown * row + 2 * kFailureListPadding);
        foot.failures->setVerticalScrollBarPolicy(failures.size() > shown ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAlwaysOff);
    }
    foot.failures->setVisible(!failures.isEmpty());
    foot.done->setText(doneText);
    foot.done->setVisible(anyWritten);
}

// An empty refusal shows nothing, so a caller can pass on the result of its check untested.
void showStartRefusal(QWidget *body, const QString &refusal, bool warning)
{
    if (!refusal.isEmpty())
        ViewUtil::showInfoBar(body, {}, refusal, warning ? InfoBarSeverity::warning : InfoBarSeverity::error);
}

void closeOrConfirm(QWidget *body, bool ask, const QString &title, const QString &content)
{
    if (ask)
        confirmClose(body, title, content);
    else
        closeFrameOf(body);
}

// Without a file opener service this does nothing.
void openFolder(const QString &path)
{
    if (auto *service = platform::fileOpener())
        service->openPath(path);
}

} // namespace BatchToolViews

} // namespace vantrel
