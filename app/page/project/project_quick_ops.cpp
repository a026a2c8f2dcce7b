/*
 * Runs bulk operations on a project's photos by star rating, and lets the customer's photo
 * selection start over. Each static flow of ProjectQuickOps first checks the controller and its
 * permission, then opens a dialog on the given page and acts only from that dialog's callback.
 * StarsSelectDialog collects the ratings and returns a list or nothing, while ResetStatusBody sits
 * inside a confirmation and reports its two flags as they change. The dialogs stay open after the
 * flow has returned, so the callbacks hold guarded pointers and copies or shared state instead of
 * references to locals.
 */
#include "page/project/project_quick_ops.h"

#include "controller/project/project_detail_controller.h"
#include "model/project.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace vantrel {

namespace {

// One rating's row: a click anywhere on it toggles the rating.
class QuickOpsStarRow : public QWidget
{
public:
    // The layout reparents `box` to this row, so the row owns it and the dialog's _boxes holds
    // plain pointers.
    QuickOpsStarRow(int star, QCheckBox *box, std::function<void()> toggle) : _toggle(std::move(toggle))
    {
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(10);
        row->addWidget(box);
        auto *label = new QLabel(star == 0 ? QStringLiteral("未标星") : QString::number(star) + QStringLiteral("星"));
        label->setFont(Theme::font(14));
        // One width for every label lines the star icons up across the rows.
        label->setFixedWidth(56);
        row->addWidget(label);
        // Rating 0 has only its text; rating 3 gets a string of three U+2605 characters.
        if (star > 0) {
            auto *icons = new QLabel(QString(star, QChar(0x2605)));
            icons->setStyleSheet(QStringLiteral("color: #FFC53D; font-size: 15px;"));
            row->addWidget(icons);
        }
        row->addStretch(1);
    }

protected:
    // Acts on release, and only while the pointer is still inside the row, so a press that is
    // dragged off the row changes nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _toggle();
    }

private:
    std::function<void()> _toggle;
};

} // namespace

// ---- StarsSelectDialog --------------------------------------------------

StarsSelectDialog::StarsSelectDialog(const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("starsSelectDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 20);
    column->setSpacing(4);
    auto *heading = new QLabel(title);
    heading->setFont(Theme::font(16));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addSpacing(8);
    // Created in ascending order so that the index in _boxes is the rating; the next loop lays
    // them out from 5 down to 0. toggle() and box() rely on that index.
    for (int star = 0; star <= 5; ++star)
        _boxes.append(new QCheckBox);
    for (int star = 5; star >= 0; --star) {
        QCheckBox *box = _boxes[star];
        box->setObjectName(QStringLiteral("star%1").arg(star));
        // The row decides; the box only shows the state.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        // With focus, the space key could tick the box without going through toggle(), and the
        // tick would no longer match _chosen.
        box->setFocusPolicy(Qt::NoFocus);
        column->addWidget(new QuickOpsStarRow(star, box, [this, star] { toggle(star); }));
    }
    column->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    QPushButton *cancel = MessageDialog::makeButton(QStringLiteral("取消"), false, 36);
    QPushButton *confirm = MessageDialog::makeButton(QStringLiteral("确定"), true, 36);
    _cancel = cancel;
    _confirm = confirm;
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);
    // The buttons only report the decision; open() turns it into a result and closes the dialog.
    connect(cancel, &QPushButton::clicked, this, [this] { emit decided(false); });
    connect(confirm, &QPushButton::clicked, this, [this] { emit decided(true); });
}

QCheckBox *StarsSelectDialog::box(int star) const
{
    // value() gives nullptr for a rating outside 0 to 5 instead of asserting.
    return _boxes.value(star);
}

void StarsSelectDialog::toggle(int star)
{
    // Keeps the _boxes index below in range and foreign ratings out of _chosen.
    if (star < 0 || star > 5)
        return;
    // removeOne() returns false when the rating was not in the list, and only then is it appended.
    // Taps on 5, 3, 5 give [5], [5, 3], [3]; one more tap on 5 gives [3, 5].
    if (!_chosen.removeOne(star))
        _chosen.append(star);
    // The box ignores the mouse, so its tick has to be set from the list.
    _boxes[star]->setChecked(_chosen.contains(star));
}

DialogHandle StarsSelectDialog::open(QWidget *context, const QString &title, Done done)
{
    auto *body = new StarsSelectDialog(title);
    CommonDialogOptions frame;
    frame.maxWidth = 320;
    frame.maxHeight = 420;
    frame.showTitleBar = false;
    auto *dialog = new CommonDialog(body, frame);
    dialog->setFixedWidth(320);
    MyDialogOptions options;
    // `done` is copied into the callback because the dialog closes long after open() has returned.
    options.onClosed = [done](const QVariant &result) {
        if (!done)
            return;
        // An invalid variant means no decision in favour. Confirming with nothing ticked still
        // carries a valid, empty list, so callers have to handle both cases.
        if (!result.isValid())
            return done(std::nullopt);
        done(result.value<QList<int>>());
    };
    // The handle exists only once the dialog is shown, yet the slot below closes through it. The
    // shared pointer keeps a copy alive in the connection, which ends together with `body`.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog, std::move(options)));
    connect(body, &StarsSelectDialog::decided, body, [handle, body](bool confirmed) {
        // The list is copied into the variant at the click, before the dialog starts to close.
        handle->close(confirmed ? QVariant::fromValue(body->chosen()) : QVariant());
    });
    return *handle;
}

// ---- ResetStatusBody ----------------------------------------------------

bool ResetStatusBody::needsNote(const Project &project)
{
    // Strictly more than the free count: with 20 free photos, 20 picked gives no note and 21 does.
    // Without a free count it is taken as 0, so a single pick is enough.
    return project.draftPhotoSelectCount > project.basicServiceNum.value_or(0);
}

ResetStatusBody::ResetStatusBody(const Project &project, Changed changed, QWidget *parent)
    : QWidget(parent), _changed(std::move(changed))
{
    setObjectName(QStringLiteral("resetStatusBody"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(12);
    auto *question = new QLabel(QStringLiteral("是否保留选片记录："));
    question->setFont(Theme::font(14));
    column->addWidget(question);
    struct Choice
    {
        const char *label;
        const char *heading;
        const char *text;
    };
    static const Choice choices[] = {
        {"保留", "保留：", "之前已选择的照片会默认勾选"},
        {"保留并锁定", "保留并锁定：", "之前已选择的照片会默认勾选，并且为必选照片，<br>客户无法自行取消选择。"},
        {"不保留", "不保留：", "清空所有选片记录，客户需重新挑选照片"},
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(choices[i].label));
        radio->setFont(Theme::font(14));
        // The tags make Qt show the tooltip as rich text, which is also why a line break is
        // written as <br>.
        radio->setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(QString::fromUtf8(choices[i].heading),
                                                               QString::fromUtf8(choices[i].text)));
        group->addButton(radio, i);
        _choices.append(radio);
        row->addWidget(radio);
        // clicked is not emitted by setChecked(), so choose() can check the button itself without
        // being called again.
        connect(radio, &QRadioButton::clicked, this, [this, i] { choose(i); });
    }
    row->addStretch(1);
    column->addLayout(row);
    // Checks the first choice without calling _changed. The owner hears nothing until the first
    // click and has to start from the same values, hold on and no lock.
    _choices[0]->setChecked(true);
    if (needsNote(project)) {
        auto *note = new QLabel;
        note->setObjectName(QStringLiteral("resetNote"));
        note->setTextFormat(Qt::RichText);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 4px; padding: 8px; %2 }")
                                .arg(Theme::css(Theme::whiteAt(0.16)), Theme::textStyle(Theme::secondaryText())));
        // The number shown is the count already picked, not the free count: with 20 free and 25
        // picked the note says 25.
        note->setText(QStringLiteral("·重置后客户可重新提交选片；<br>·可选照片数量自动调整为 "
                                     "<span style=\"color:%1; text-decoration: underline;\">%2</span> 张；")
                          .arg(Theme::accent().name())
                          .arg(project.draftPhotoSelectCount));
        note->setToolTip(QStringLiteral("重置后的可选张数 = 重置前可选张数 + 重置前加片张数"));
        _note = note;
        column->addWidget(note);
    }
}

void ResetStatusBody::choose(int choice)
{
    if (choice < 0 || choice > 2)
        return;
    // Choice 0 gives hold on without lock, 1 gives both, 2 gives neither, so a lock without hold
    // on cannot arise.
    _holdOn = choice != 2;
    _lock = choice == 1;
    // After a click the button is checked already; this matters when choose() is called from code.
    // The exclusive group clears the other two.
    _choices[choice]->setChecked(true);
    if (_changed)
        _changed(_holdOn, _lock);
}

// ---- ProjectQuickOps ----------------------------------------------------

ProjectQuickOps::ProjectQuickOps(ProjectDetailController *controller, std::function<void()> checkAll, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("projectQuickOps"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new QLabel(QStringLiteral("快捷操作"));
    Theme::styleLabel(heading, 13, Theme::faintText());
    column->addWidget(heading);
    _recommend = MessageDialog::makeButton(QStringLiteral("快捷推荐"), false, 34);
    _remove = MessageDialog::makeButton(QStringLiteral("快捷删片"), false, 34);
    _checkAll = MessageDialog::makeButton(QStringLiteral("全部勾选"), false, 34);
    for (QAbstractButton *button : {_recommend, _remove, _checkAll})
        column->addWidget(button);
    // The controller and window() are read at the click, so the dialog appears on the window that
    // holds the section by then, and a deleted controller arrives as null.
    connect(_recommend, &QAbstractButton::clicked, this, [this] { quickRecommend(_controller, window()); });
    connect(_remove, &QAbstractButton::clicked, this, [this] { quickRemove(_controller, window()); });
    // The lambda keeps its own `checkAll` and passes a copy on each click, so the button works
    // more than once.
    connect(_checkAll, &QAbstractButton::clicked, this,
            [this, checkAll = std::move(checkAll)] { askCheckAll(_controller, window(), checkAll); });
}

// Keeps the order it is given, so the caller sorts first. Rating 0 reads "0星" here, though the
// choice dialog labels it "未标星".
QString ProjectQuickOps::removeConfirmText(const QList<int> &sorted)
{
    QStringList parts;
    for (int star : sorted)
        parts.append(QString::number(star) + QStringLiteral("星"));
    return QStringLiteral("星级：") + parts.join(QStringLiteral("，")) + QStringLiteral("；该操作不可撤销");
}

void ProjectQuickOps::quickRecommend(ProjectDetailController *controller, QWidget *page)
{
    if (!controller || !controller->requirePermission(PermissionKeys::manageDraft))
        return;
    // The controller may be deleted while the dialog is open; the guard then turns null and the
    // answer is dropped.
    QPointer<ProjectDetailController> guard(controller);
    StarsSelectDialog::open(page, QStringLiteral("快速将标星照片设为推荐"), [guard](std::optional<QList<int>> stars) {
        // Cancelling gives no list and confirming without a tick gives an empty one; neither leads
        // to a write.
        if (!guard || !stars || stars->isEmpty())
            return;
        // The write waits behind the shared loading dialog.
        guard->fastRecommend(*stars);
    });
}

void ProjectQuickOps::quickRemove(ProjectDetailController *controller, QWidget *page)
{
    if (!controller || !controller->requirePermission(PermissionKeys::manageDraft))
        return;
    QPointer<ProjectDetailController> guard(controller);
    // The page is guarded too, because a second dialog is shown on it after the first has closed.
    QPointer<QWidget> at(page);
    StarsSelectDialog::open(page, QStringLiteral("快速删除标星照片"), [guard, at](std::optional<QList<int>> stars) {
        if (!guard || !stars || stars->isEmpty() || !at)
            return;
        // Ratings arrive in the order they were ticked. The sorted copy serves both the question
        // and the removal: ticks 5, 0, 3 become 0, 3, 5.
        QList<int> sorted = *stars;
        std::sort(sorted.begin(), sorted.end());
        ConfirmDialogOptions options;
        options.titleSize = 22;
        options.content = removeConfirmText(sorted);
        // Checked once more, as the controller can also go away while this confirmation is open.
        options.callback = [guard, sorted] {
            if (!guard)
                return;
            // The write waits behind the shared loading dialog.
            guard->fastRemove(sorted);
        };
        ViewUtil::showConfirmDialog(at, QStringLiteral("确定删除以下星级的照片？"), std::move(options));
    });
}

// The controller serves only the permission check here; the work itself is done by `checkAll`,
// which runs once the user has confirmed.
void ProjectQuickOps::askCheckAll(ProjectDetailController *controller, QWidget *page, std::function<void()> checkAll)
{
    if (!controller || !controller->requirePermission(PermissionKeys::manageDraft))
        return;
    ConfirmDialogOptions options;
    options.titleSize = 22;
    options.content = QStringLiteral("所有照片将是默认选中状态");
    options.callback = std::move(checkAll);
    ViewUtil::showConfirmDialog(page, QStringLiteral("确定将所有照片设为「已选」？"), std::move(options));
}

void ProjectQuickOps::resetStatus(ProjectDetailController *controller, QWidget *page)
{
    if (!controller || !controller->requirePermission(PermissionKeys::submitStatus))
        return;
    // Every opening starts at "保留".
    auto flags = std::make_shared<std::pair<bool, bool>>(true, false);
    // The body writes into `flags` and the confirmation reads them, so the callback needs no
    // pointer to the body. The pair starts as (true, false), matching the body's own start,
    // because an untouched body reports nothing.
    auto *body = new ResetStatusBody(controller->project(), [flags](bool holdOn, bool lock) {
        *flags = {holdOn, lock};
    });
    QPointer<ProjectDetailController> guard(controller);
    QPointer<QWidget> at(page);
    ConfirmDialogOptions options;
    options.contentWidget = body;
    options.cancelText = QStringLiteral("取消");
    options.callback = [guard, at, flags] {
        if (!guard)
            return;
        // The success bar needs both a finished write and a page that still exists; for another
        // ending nothing is shown from here.
        guard->resetStatus(flags->first, flags->second, [at](WriteEnding ending) {
            if (ending == WriteEnding::Done && at)
                ViewUtil::showInfoBar(at, QStringLiteral("重置成功"), {}, InfoBarSeverity::success);
        });
    };
    ViewUtil::showConfirmDialog(page, QStringLiteral("确定要重新选片？"), std::move(options));
}

} // namespace vantrel
