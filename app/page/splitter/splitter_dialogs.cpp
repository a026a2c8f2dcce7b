/*
 * Builds the pop-up dialogs for grouping photos and the thumbnail widget they draw with. A static
 * open() puts a body widget into a CommonDialog and shows it; the body checks its input on confirm
 * and closes itself through its OverlayHost with a typed QVariant. The close handler passes that
 * on only if the type fits, so a cancel, which carries an empty QVariant, reports nothing. Two
 * bodies act before closing instead: the named copy runs its callback and stays open on an error,
 * and the group preview changes the SplitterModel directly and redraws its grid.
 */
#include "page/splitter/splitter_dialogs.h"

#include "controller/splitter/splitter_model.h"
#include "iconfont/icon_font.h"
#include "platform/overlay_host.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/dropped_chars.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/container_with_more.h"
#include "widget/flow_layout.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

namespace vantrel {

namespace {

constexpr int kSplitterNameMax = 20;

// Closes the dialog that holds the given widget and hands the result to its onClosed handler. The
// default, an invalid QVariant, is what a cancel sends; it matches none of the type tests made in
// the open() methods. Without a host nothing happens.
void splitterClose(QWidget *dialog, const QVariant &result = {})
{
    if (OverlayHost *host = OverlayHost::of(dialog))
        host->closeDialog(dialog, result);
}

// "这 N 张照片…" with N in the accent colour.
QLabel *splitterCountLine(const QString &before, int count, const QString &after, int size = 14)
{
    // The label is rich text for the coloured number, so the words around it are escaped to keep a
    // "<" or "&" in them literal.
    QLabel *label = Theme::label(QStringLiteral("%1<span style=\"color:#00E64B\"> %2 </span>%3")
                                      .arg(before.toHtmlEscaped())
                                      .arg(count)
                                      .arg(after.toHtmlEscaped()), size);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Makes the row of cancel and confirm, both of equal width. The owner is the context of both
// connections, so the callbacks, which capture the dialog body, can't run once that body is
// destroyed. The caller adds the returned layout to its own.
QHBoxLayout *splitterButtons(QWidget *owner, std::function<void()> cancel, std::function<void()> confirm)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    QPushButton *no = TextEntryPanel::actionButton(QStringLiteral("取消"), false);
    QPushButton *yes = TextEntryPanel::actionButton(QStringLiteral("确定"), true);
    no->setObjectName(QStringLiteral("cancelButton"));
    yes->setObjectName(QStringLiteral("confirmButton"));
    QObject::connect(no, &QPushButton::clicked, owner, std::move(cancel));
    QObject::connect(yes, &QPushButton::clicked, owner, std::move(confirm));
    row->addWidget(no, 1);
    row->addWidget(yes, 1);
    return row;
}

// A check box drawn as the theme's box: a grey ring on a sunk square when
// clear, the accent square with a black tick when checked. The platform's
// own box is drawn in the list's colour and all but vanishes on it.
class SplitterCheckBox : public QCheckBox
{
public:
    static constexpr int side = 16;

    SplitterCheckBox()
    {
        // No focus is taken, so the box never becomes a keyboard stop of its own beside the row it
        // sits in.
        setFixedSize(side, side);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset centres the 1 pixel pen on whole pixels: the 16 pixel square is
        // outlined from 0.5 to 15.5, so the ring is sharp and not cut at the edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool on = isChecked();
        painter.setPen(QPen(on ? Theme::accent() : Theme::controlGrey(), 1));
        painter.setBrush(on ? Theme::accent() : Theme::well());
        painter.drawRoundedRect(box, 3, 3);
        if (!on)
            return;
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = box.center();
        // Offsets from the centre, which is (8, 8) here: the tick runs from (4, 8) down to (7, 11)
        // and up to (12, 5).
        const QPointF tick[3] = {c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)};
        painter.drawPolyline(tick, 3);
    }
};

// Common last step of the open() methods that need nothing from the frame itself. The focus widget
// must belong to the body; it gets the keyboard only after the dialog is up, and not at all if
// showing gave no valid handle.
DialogHandle splitterShow(QWidget *context, QWidget *body, CommonDialogOptions frame,
                          std::function<void(const QVariant &)> onClosed, QWidget *focus = nullptr)
{
    auto *dialog = new CommonDialog(body, frame);
    MyDialogOptions route;
    route.onClosed = std::move(onClosed);
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(route));
    if (handle && focus)
        focus->setFocus(Qt::OtherFocusReason);
    return handle;
}

} // namespace

SplitterThumb::SplitterThumb(const QString &path, bool crop, QWidget *parent)
    : QWidget(parent), _path(path), _crop(crop)
{
    // The loader is shared and announces every path that becomes ready, so each thumbnail compares
    // the path and repaints only for its own photo.
    connect(&LocalThumbLoader::shared(), &LocalThumbLoader::ready, this, [this](const QString &ready) {
        if (ready == _path)
            update();
    });
}

// Paints the dark ground first, then either the photo or, while there is no image for the path, a
// centred placeholder icon. An empty path skips the loader and gets the icon too, which is how a
// group without photos is drawn.
void SplitterThumb::paintPhoto(QPainter &painter, const QRect &rect, const QString &path, bool crop)
{
    painter.fillRect(rect, QColor(0x0B, 0x0B, 0x0C));
    const QImage image = path.isEmpty() ? QImage() : LocalThumbLoader::shared().thumbnail(path);
    if (image.isNull()) {
        const QPixmap icon = IconFont::pixmap(IconNames::zhaopian, 24, Theme::inputBorder().name(), painter.device()->devicePixelRatioF());
        painter.drawPixmap(QRect(rect.center() - QPoint(12, 12), QSize(24, 24)), icon);
        return;
    }
    // Crop scales until both sides are covered, fit until the first side touches. A 300x200 image
    // in a 150x108 rectangle becomes 162x108 with crop, losing 6 pixels at the left and right, and
    // 150x100 with fit, leaving 4 pixel bands above and below.
    const QSize scaled = image.size().scaled(rect.size(), crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), scaled);
    target.moveCenter(rect.center());
    // The clip keeps the overhang of a cropped photo inside the rectangle. It is set on the
    // caller's painter, so the state is saved and restored for whatever the caller draws next.
    painter.save();
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

void SplitterThumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPhoto(painter, rect(), _path, _crop);
    // A negative count, the initial value, means no badge. Zero is a real count and is drawn.
    if (_badge < 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(Theme::font(12));
    const QString text = QString::number(_badge);
    // The 30 extra pixels are 22 before the text (7 inset, 12 icon, 3 gap), 6 after it and 2 to
    // spare. A number 14 pixels wide gets a badge of 44.
    const int w = painter.fontMetrics().horizontalAdvance(text) + 30;
    const QRect badge(width() - w - 6, height() - 26, w, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::blackAt(0.627));
    painter.drawRoundedRect(badge, 10, 10);
    painter.drawPixmap(QRect(badge.left() + 7, badge.top() + 4, 12, 12),
                       IconFont::pixmap(IconNames::zhaopian, 12, Theme::text().name(), devicePixelRatioF()));
    painter.setPen(Qt::white);
    painter.drawText(badge.adjusted(22, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}

// GroupEditDialog ------------------------------------------------------------

GroupEditDialog::GroupEditDialog(const PhotoGroup *group, std::optional<int> count, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("groupEditDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(16);
    // The line about moved photos belongs to creating a group. If a group is given as well, it is
    // being renamed and the count is ignored.
    if (count && !group)
        column->addWidget(splitterCountLine(QStringLiteral("这"), *count, QStringLiteral("张照片将会移动至该分组中")));
    _box = new QLineEdit(group ? group->name : QString());
    _box->setObjectName(QStringLiteral("groupNameBox"));
    _box->setPlaceholderText(QStringLiteral("输入分组名称"));
    _box->setMaxLength(kSplitterNameMax);
    DroppedChars::apply(_box);
    _box->setFixedHeight(38);
    _box->setStyleSheet(TextEntryPanel::boxStyle());
    // The empty box shows its whole question: the text, the sheet's padding
    // (10) and border (1) and the line edit's own margin (2) at each side,
    // and room for the cursor.
    _box->setMinimumWidth(_box->fontMetrics().horizontalAdvance(_box->placeholderText()) + 2 * (10 + 1 + 2) + 2);
    // Runs for the user's own edits, pasting included. The setText below doesn't emit textEdited,
    // so the handler can't call itself again.
    connect(_box, &QLineEdit::textEdited, this, [this](const QString &text) {
        static const QRegularExpression dropped(QStringLiteral("[&=/\\\\?,]"));
        if (!text.contains(dropped))
            return;
        // Worked out before setText, which moves the cursor to the end. Only dropped characters
        // left of the cursor shift it: in "ab&c" with the cursor after "&" at 3, one is dropped
        // and the cursor lands at 2, before "c".
        const int cursor = _box->cursorPosition() - int(text.left(_box->cursorPosition()).count(dropped));
        _box->setText(QString(text).remove(dropped));
        _box->setCursorPosition(cursor);
    });
    connect(_box, &QLineEdit::returnPressed, this, &GroupEditDialog::confirm);
    column->addWidget(_box);
    column->addLayout(splitterButtons(this, [this] { splitterClose(this); }, [this] { confirm(); }));
}

// The group is read only while the body is built and isn't kept, so it needn't outlive this call.
// A null group means creating one, which also picks the title. The callback runs after the dialog
// has closed, and only with a confirmed name.
DialogHandle GroupEditDialog::open(QWidget *context, const PhotoGroup *group, std::optional<int> count,
                                   std::function<void(const QString &)> done)
{
    auto *body = new GroupEditDialog(group, count);
    CommonDialogOptions frame;
    frame.maxWidth = 368;
    frame.title = group ? QStringLiteral("编辑分组名称") : QStringLiteral("创建分组");
    return splitterShow(context, body, frame, [done = std::move(done)](const QVariant &result) {
        if (result.typeId() == QMetaType::QString && done)
            done(result.toString());
    }, body->box());
}

// Reached from both the confirm button and Enter. Each refusal shows a message and leaves the
// dialog open with its text.
void GroupEditDialog::confirm()
{
    // Trimming comes before both tests, so a name of spaces counts as blank and " .a" is refused
    // like ".a".
    const QString name = _box->text().trimmed();
    if (name.isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("请填写分组名称"));
        return;
    }
    // The name becomes a folder's: one that begins with "." would be hidden.
    if (name.startsWith(QLatin1Char('.'))) {
        ViewUtil::showInfoBar(this, QStringLiteral("分组名称不能以“.”开头"));
        return;
    }
    splitterClose(this, name);
}

// PhotosMoveGroupDialog ------------------------------------------------------

PhotosMoveGroupDialog::PhotosMoveGroupDialog(SplitterModel *model, bool multiple, int count, QWidget *parent)
    : QWidget(parent), _model(model)
{
    setObjectName(QStringLiteral("photosMoveGroupDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);
    column->addWidget(splitterCountLine(QStringLiteral("将这"), count,
                                        QStringLiteral("张") + (multiple ? QStringLiteral("合照移动到") : QStringLiteral("照片移动到")),
                                        16));
    auto *scroll = new QScrollArea;
    scroll->setFixedHeight(300);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { %1 }").arg(Theme::fillStyle(Theme::surface(), 6)));
    _rows = new QWidget;
    _rows->setStyleSheet(Theme::fillStyle(Theme::surface()));
    // The layout is installed once and stays; _refresh() only empties and refills it.
    new QVBoxLayout(_rows);
    scroll->setWidget(_rows);
    column->addWidget(scroll);
    column->addLayout(splitterButtons(this, [this] { splitterClose(this); }, [this] { confirm(); }));
    _refresh();
}

DialogHandle PhotosMoveGroupDialog::open(QWidget *context, SplitterModel *model, bool multiple, int count,
                                         std::function<void(const QStringList &)> done)
{
    CommonDialogOptions frame;
    frame.maxWidth = 350;
    frame.showTitleBar = false;
    return splitterShow(context, new PhotosMoveGroupDialog(model, multiple, count), frame,
                        [done = std::move(done)](const QVariant &result) {
                            // Cancel sends an invalid QVariant, so the callback sees only a
                            // confirmed list, which confirm() has made sure isn't empty.
                            if (result.typeId() == QMetaType::QStringList && done)
                                done(result.toStringList());
                        });
}

// Compares counts, not names. This holds as long as group names are distinct and the model's
// groups stay the same while the dialog is open. With no groups it is true, but then _refresh()
// shows no row for it.
bool PhotosMoveGroupDialog::allSelected() const
{
    return _chosen.size() == _model->groups.size();
}

void PhotosMoveGroupDialog::toggle(const QString &name)
{
    // removeOne() reports whether the name was there, so one call both tests and unticks. A name
    // ticked again goes to the end: from A, B, toggling A twice gives B, A.
    if (!_chosen.removeOne(name))
        _chosen.append(name);
    _refresh();
}

// Ticks all, or clears all if all were ticked. A partial choice is dropped before the fill, so no
// name is entered twice and the order becomes that of the model.
void PhotosMoveGroupDialog::toggleAll()
{
    if (allSelected()) {
        _chosen.clear();
    } else {
        _chosen.clear();
        for (const PhotoGroupPtr &group : _model->groups)
            _chosen.append(group->name);
    }
    _refresh();
}

void PhotosMoveGroupDialog::confirm()
{
    if (_chosen.isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("未选择任何分组"));
        return;
    }
    splitterClose(this, _chosen);
}

// Watches only rows that have a cover. The event is passed on to the base class, so the button's
// own hover handling still runs.
bool PhotosMoveGroupDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A group row shows its cover beside it at once while hovered.
    // The cover is the row's child: found afresh, never held past its row.
    auto *cover = event->type() == QEvent::Enter || event->type() == QEvent::Leave
                      ? watched->findChild<SplitterThumb *>(QString(), Qt::FindDirectChildrenOnly)
                      : nullptr;
    if (cover && event->type() == QEvent::Enter) {
        auto *row = static_cast<QWidget *>(watched);
        // The cover is a window of its own, so it needs screen coordinates. It opens 8 pixels
        // right of the row, and starting 36 above centres its 108 pixels on the row's 36: it
        // reaches from -36 to 72.
        cover->move(row->mapToGlobal(QPoint(row->width() + 8, -36)));
        cover->show();
    } else if (cover && event->type() == QEvent::Leave) {
        cover->hide();
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds every row from the model and _chosen, so the ticks follow from that list alone. It runs
// at construction and after each toggle; a change of the choice made elsewhere must call it too.
void PhotosMoveGroupDialog::_refresh()
{
    QLayout *layout = _rows->layout();
    clearLayout(layout, WidgetLifetime::endsNow);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    // Without groups the hint takes the place of the list, and the row for ticking all is left out
    // as well.
    if (_model->groups.isEmpty()) {
        QLabel *none = Theme::label(QStringLiteral("未找到任何分组"), 14, Theme::faintText());
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(280);
        layout->addWidget(none);
        return;
    }
    // Adds one clickable row. The lambda captures by reference, so it may be used only within this
    // call; what has to last, the toggle action, is moved into the click connection. The folder
    // flag adds the icon and sets the object name; a null group means no cover.
    auto addRow = [&](const QString &text, bool checked, bool folder, std::function<void()> onToggle,
                      const PhotoGroupPtr &group) {
        auto *row = new QPushButton;
        row->setObjectName(folder ? QStringLiteral("groupRow") : QStringLiteral("allRow"));
        row->setProperty("groupName", text);
        row->setFixedHeight(36);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(Theme::hoverFillStyle(Theme::whiteAt(0.08), 4));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 0, 8, 0);
        line->setSpacing(8);
        auto *check = new SplitterCheckBox;
        check->setChecked(checked);
        // The box only displays the state. Clicks fall through to the row, so a press on the box
        // toggles once, through the row's handler.
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(check);
        if (folder)
            line->addWidget(new IconFont(IconNames::dakaiwenjianjia, 16, Theme::text().name()));
        QLabel *label = Theme::label(text, 14);
        // Only the label is shortened, at 220 pixels; the groupName property above keeps the full
        // text.
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 220));
        line->addWidget(label, 1);
        connect(row, &QPushButton::clicked, this, [onToggle = std::move(onToggle)] { onToggle(); });
        if (group && !group->photos.isEmpty()) {
            // The cover shows at once while the row is hovered.
            auto *cover = new SplitterThumb(group->photos.first()->path, true, row);
            cover->setBadge(int(group->photos.size()));
            cover->setFixedSize(150, 108);
            // Makes the cover a separate window, though still the row's child: it can reach
            // outside the dialog, isn't shown along with the row, and is destroyed with it.
            cover->setWindowFlags(Qt::ToolTip);
            row->installEventFilter(this);
        }
        layout->addWidget(row);
    };
    addRow(QStringLiteral("全选"), allSelected(), false, [this] { toggleAll(); }, nullptr);
    for (const PhotoGroupPtr &group : _model->groups) {
        // The handler keeps its own copy of the name, so it doesn't depend on the loop variable.
        const QString name = group->name;
        addRow(name, _chosen.contains(name), true, [this, name] { toggle(name); }, group);
    }
    // Takes the spare height, so a short list stays at the top instead of spreading out.
    static_cast<QVBoxLayout *>(layout)->addStretch();
}

// GroupCopyDialog ------------------------------------------------------------

GroupCopyDialog::GroupCopyDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("groupCopyDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(16);
    column->addWidget(Theme::label(QStringLiteral("需要复制多少份："), 15));
    auto *field = new QWidget;
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    _box = new QLineEdit;
    _box->setObjectName(QStringLiteral("copyCountBox"));
    _box->setPlaceholderText(QStringLiteral("需要将该分组复制多少份？"));
    _box->setFixedHeight(38);
    _box->setStyleSheet(TextEntryPanel::boxStyle());
    // The empty box shows its whole question: the text, the sheet's padding
    // (10) and border (1) and the line edit's own margin (2) at each side,
    // and room for the cursor.
    _box->setMinimumWidth(_box->fontMetrics().horizontalAdvance(_box->placeholderText()) + 2 * (10 + 1 + 2) + 2);
    connect(_box, &QLineEdit::textEdited, this, [this](const QString &text) {
        // One unfit edit empties the whole box, not just the last character: typing a further 0
        // after "100" gives "1000", and the box is cleared. clear() doesn't emit textEdited, so
        // _count is set from the box right below, and is empty for an empty box.
        if (!acceptsText(text))
            _box->clear();
        _count = _box->text().isEmpty() ? std::nullopt : std::optional<int>(_box->text().toInt());
    });
    connect(_box, &QLineEdit::returnPressed, this, &GroupCopyDialog::confirm);
    row->addWidget(_box, 1);
    row->addWidget(Theme::label(QStringLiteral("份"), 14));
    column->addWidget(field);
    column->addStretch();
    column->addLayout(splitterButtons(this, [this] { splitterClose(this); }, [this] { confirm(); }));
}

// The first branch takes 1 to 99 without a leading zero, the second just 100; so "7" and "100"
// pass, while "0", "07" and "101" don't. Empty text passes so that the box can be cleared.
bool GroupCopyDialog::acceptsText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[1-9][0-9]?$|^100$"));
    return text.isEmpty() || pattern.match(text).hasMatch();
}

DialogHandle GroupCopyDialog::open(QWidget *context, std::function<void(int)> done)
{
    auto *body = new GroupCopyDialog;
    body->setFixedHeight(240);
    CommonDialogOptions frame;
    // Wide enough for the box's whole question.
    frame.maxWidth = std::max(300, body->sizeHint().width());
    frame.maxHeight = 300;
    frame.showTitleBar = false;
    return splitterShow(context, body, frame, [done = std::move(done)](const QVariant &result) {
        // Cancel carries no int, so the callback gets a count only after a confirm.
        if (result.typeId() == QMetaType::Int && result.toInt() > 0 && done)
            done(result.toInt());
    }, body->box());
}

// _count is empty until an accepted number has been typed, and again once the box is emptied, so
// the test covers both cases.
void GroupCopyDialog::confirm()
{
    if (!_count) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("未填写分组数量"));
        return;
    }
    splitterClose(this, *_count);
}

// NamedGroupCopyDialog -------------------------------------------------------

NamedGroupCopyDialog::NamedGroupCopyDialog(Apply apply, QWidget *parent) : QWidget(parent), _apply(std::move(apply))
{
    setObjectName(QStringLiteral("namedGroupCopyDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addWidget(Theme::label(QStringLiteral("输入分组名称（每行一个）："), 15));
    _box = new QPlainTextEdit;
    _box->setObjectName(QStringLiteral("namedCopyBox"));
    _box->setPlaceholderText(QStringLiteral("每行仅限一个名字，最多可输入100个名字。"));
    _box->setFixedHeight(300);
    _box->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 %2 border: 1px solid %3; padding: 6px; }"
                                       "QPlainTextEdit:focus { border-color: %4; }")
                            .arg(Theme::fillStyle(Theme::inputFill(), 4), Theme::textStyle(Theme::text(), 14),
                                 Theme::css(Theme::inputBorder()), Theme::css(Theme::accent())));
    // Nothing pasted is cut: too many names are refused at "确定", with their count.
    column->addWidget(_box);
    column->addLayout(splitterButtons(this, [this] { splitterClose(this); }, [this] { confirm(); }));
}

// No close handler is passed: the copies have already been made by the callback in confirm(), and
// after a cancel there is nothing to do.
DialogHandle NamedGroupCopyDialog::open(QWidget *context, Apply apply)
{
    auto *body = new NamedGroupCopyDialog(std::move(apply));
    CommonDialogOptions frame;
    frame.maxWidth = 300;
    frame.maxHeight = 600;
    frame.showTitleBar = false;
    return splitterShow(context, body, frame, {}, body->box());
}

void NamedGroupCopyDialog::confirm()
{
    // Trimming serves only the blank test. The callback receives the text with its spaces and line
    // breaks as typed.
    const QString text = _box->toPlainText();
    if (text.trimmed().isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("未输入分组名称"));
        return;
    }
    // Runs while the dialog is still open, since its answer decides whether to close. Without a
    // callback the error is empty and the dialog just closes.
    const QString error = _apply ? _apply(text) : QString();
    if (!error.isEmpty()) {
        // The text stays as pasted, for the lines named to be corrected.
        ViewUtil::showInfoBar(this, error, {}, InfoBarSeverity::error, 4);
        return;
    }
    splitterClose(this, text);
}

// GroupPreviewDialog ---------------------------------------------------------

GroupPreviewDialog::GroupPreviewDialog(SplitterModel *model, PhotoGroupPtr group, QSize window, QWidget *parent)
    : QWidget(parent), _model(model), _group(std::move(group))
{
    setObjectName(QStringLiteral("groupPreviewDialog"));
    // Each column counts 170 pixels, a 150 cell and a 20 gap, after 120 are set aside: a 1280 wide
    // window gives 1160 / 170 = 6. The minimum of 1 also guards _rebuild(), which divides by this
    // number. It is fixed at opening and doesn't follow a later resize.
    _columns = std::max(1, (window.width() - 120) / 170);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(int(window.height() * 0.75) - 44);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _grid = new QWidget;
    _grid->setStyleSheet(QStringLiteral("background: transparent;"));
    new QGridLayout(_grid);
    scroll->setWidget(_grid);
    column->addWidget(scroll);
    _rebuild();
}

QString GroupPreviewDialog::title() const
{
    return QStringLiteral("%1（%2）").arg(_group->name).arg(_group->photos.size());
}

// Makes its CommonDialog here rather than through splitterShow(), because the title handler below
// needs the frame. There is no result to report, as each change goes to the model at once.
DialogHandle GroupPreviewDialog::open(QWidget *context, SplitterModel *model, const PhotoGroupPtr &group)
{
    QWidget *window = context->window();
    auto *body = new GroupPreviewDialog(model, group, window->size());
    CommonDialogOptions frame;
    frame.maxWidth = window->width() * 0.8;
    frame.maxHeight = window->height() * 0.8;
    frame.title = body->title();
    auto *dialog = new CommonDialog(body, frame);
    body->setFixedWidth(int(frame.maxWidth));
    connect(body, &GroupPreviewDialog::titleChanged, dialog, [dialog](const QString &title) {
        const QString shown = dialog->title();
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text() == shown)
                label->setText(title);
    });
    return ViewUtil::showMyDialog(context, dialog);
}

// A row out of range is ignored. The model's answer is taken as "the group is now empty" and
// decides in _after() whether the dialog closes; remove() works the same way.
void GroupPreviewDialog::moveOut(int row)
{
    if (row >= 0 && row < _group->photos.size())
        _after(_model->moveOutOfGroup(_group, _group->photos[row]));
}

void GroupPreviewDialog::remove(int row)
{
    if (row >= 0 && row < _group->photos.size())
        _after(_model->removeFromGroup(_group, _group->photos[row]));
}

// An emptied group ends the dialog, so neither title nor grid is renewed. Otherwise both must
// follow the change: the title carries the count, and the cells' menus hold row numbers.
void GroupPreviewDialog::_after(bool emptied)
{
    if (emptied) {
        splitterClose(this);
        return;
    }
    emit titleChanged(title());
    _rebuild();
}

void GroupPreviewDialog::_rebuild()
{
    auto *layout = static_cast<QGridLayout *>(_grid->layout());
    clearLayout(layout, WidgetLifetime::endsNow);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    const int side = 150;
    for (int i = 0; i < _group->photos.size(); ++i) {
        auto *thumb = new SplitterThumb(_group->photos[i]->path, false);
        thumb->setFixedSize(side, side);
        ContainerWithMore::Options options;
        options.background = QColor(0x0B, 0x0B, 0x0C);
        options.radius = 4;
        // The actions hold a row number, not a photo. After one photo goes, those behind it move
        // up by one, so the grid has to be rebuilt before another action is used; _after() does
        // this.
        options.menu = {MenuFlyoutItem::entry(QStringLiteral("移出分组"), [this, i] { moveOut(i); }),
                        MenuFlyoutItem::entry(QStringLiteral("删除"), [this, i] { remove(i); })};
        auto *cell = new ContainerWithMore(thumb, options);
        cell->setObjectName(QStringLiteral("previewCell"));
        // Fills row by row: with 6 columns, index 8 goes to row 1, column 2, both counted from 0.
        layout->addWidget(cell, i / _columns, i % _columns, Qt::AlignLeft | Qt::AlignTop);
    }
    // A row and a column beyond the cells take the spare space, so a few photos stay together at
    // the top left.
    layout->setRowStretch(layout->rowCount(), 1);
    layout->setColumnStretch(_columns, 1);
}

} // namespace vantrel
