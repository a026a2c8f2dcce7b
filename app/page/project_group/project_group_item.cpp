/*
 * Builds the card of one group project and the two small dialogs that change it. The constructor
 * and setGroup both end in _build, which lays a cover strip over a fixed footer, wraps them in a
 * ContainerWithMore and hooks up the press and menu callbacks. The text and slot helpers are
 * static, so they work without a card. Both dialogs use the same frame and the same course:
 * confirm is switched off while the write runs, and closes the dialog only if the write was
 * carried out. The card does not alter its own record after a write; a new one comes in through
 * setGroup.
 */
#include "page/project_group/project_group_item.h"

#include "constants/my_strings.h"
#include "controller/home/home_controller.h"
#include "controller/project_group/project_group_controller.h"
#include "platform/event_bus.h"
#include "page/project/project_edit_dialog.h"
#include "page/project_group/project_group_page.h"
#include "service/project_group_service.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "iconfont/icon_font.h"
#include "widget/avatar/char_avatar.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/common_dialog.h"
#include "widget/container_with_more.h"
#include "widget/message_dialog.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace vantrel {

namespace {

// What a cover slot shows while its picture loads, or when it cannot be
// had: the photo mark, dimmed, in the middle of the slot's ground.
QWidget *groupCoverPlaceholder(int side, qreal ratio)
{
    auto *mark = new QLabel;
    mark->setObjectName(QStringLiteral("groupCoverPlaceholder"));
    mark->setAlignment(Qt::AlignCenter);
    // Mouse events pass to the widgets underneath, so a placeholder does not swallow the click
    // that opens the card.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A quarter of the slot, held between 12 and 40: a side of 86 gives 21, a side of 40 gets 12
    // instead of 10, and a side of 200 gets 40 instead of 50.
    const int size = std::clamp(side / 4, 12, 40);
    const QPixmap icon = IconFont::pixmap(IconNames::zhaopian, size, {}, ratio);
    QPixmap dimmed(icon.size());
    // size() counts device pixels, so the copy needs the icon's ratio before painting; otherwise
    // the icon is drawn at the wrong scale on a high-density screen.
    dimmed.setDevicePixelRatio(icon.devicePixelRatio());
    dimmed.fill(Qt::transparent);
    QPainter painter(&dimmed);
    painter.setOpacity(0.3);
    painter.drawPixmap(0, 0, icon);
    painter.end();
    mark->setPixmap(dimmed);
    return mark;
}

// Height of the text part. _build fixes the footer to it and also subtracts it when sizing the
// covers.
constexpr int kGroupCardFooter = 64;

// The card's texts come from the studio's staff: shown as written, never as markup.
QLabel *groupCardLabel(const QString &text, int pixelSize, const QColor &colour, QWidget *parent, bool bold = false)
{
    auto *label = Theme::label(text, pixelSize, colour, bold, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Title, text and the two buttons of the card's small dialogs.
struct GroupCardDialog
{
    QWidget *body = nullptr;
    QVBoxLayout *column = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *confirm = nullptr;
    CommonDialog *dialog = nullptr;
};

// Takes a content widget without a parent; putting it in the column makes it a child of body. The
// buttons are not connected here: the caller does that, with body as the context.
GroupCardDialog groupCardDialog(const QString &title, const QString &objectName, QWidget *content)
{
    GroupCardDialog d;
    d.body = new QWidget;
    d.column = new QVBoxLayout(d.body);
    d.column->setContentsMargins(24, 20, 24, 20);
    d.column->setSpacing(20);
    d.column->addWidget(content);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    d.cancel = MessageDialog::makeButton(QStringLiteral("取消"), false, 38);
    d.confirm = MessageDialog::makeButton(QStringLiteral("确定"), true, 38);
    row->addWidget(d.cancel, 1);
    row->addWidget(d.confirm, 1);
    // The buttons have no parent until now; joining the row to the column makes them children of
    // body.
    d.column->addLayout(row);
    CommonDialogOptions options;
    options.title = title;
    options.maxWidth = 368;
    options.maxHeight = 240;
    d.dialog = new CommonDialog(d.body, options);
    d.dialog->setObjectName(objectName);
    d.dialog->setFixedWidth(368);
    return d;
}

} // namespace

ProjectGroupItem::ProjectGroupItem(const ProjectGroup &group, int width, QWidget *parent)
    : QWidget(parent), _group(group), _width(width)
{
    setObjectName(QStringLiteral("projectGroupItem"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _build();
}

void ProjectGroupItem::setGroup(const ProjectGroup &group, int width)
{
    _group = group;
    _width = width;
    // Deleting the old container also takes it out of the layout. Without this, each refresh would
    // add another container beside the last.
    delete _container;
    _build();
}

QStringList ProjectGroupItem::coverSlots(const ProjectGroup &group)
{
    QStringList coverUrls;
    // A cover that is not set gives no slots at all. One that is set but empty differs: split
    // yields a single empty part, and each counted slot gets the default picture.
    if (!group.cover)
        return coverUrls;
    const QStringList parts = group.cover->split(QLatin1Char(','));
    const QString fallback = MyStrings::cdnAddress(QStringLiteral("/image/default_project_cover.png"));
    // The member count bounds the slots and the parts only fill them. The cover text a,,c with
    // five members gives a, the default, c; with one member it gives just a.
    for (int i = 0; i < std::min<qint64>(3, group.projectCount); ++i) {
        const QString part = i < parts.size() ? parts.at(i).trimmed() : QString();
        coverUrls.append(part.isEmpty() ? fallback : part);
    }
    return coverUrls;
}

QString ProjectGroupItem::moreText(const ProjectGroup &group)
{
    return group.projectCount > 3 ? QStringLiteral("+") + QString::number(group.projectCount - 3) : QString();
}

QString ProjectGroupItem::timeText(const ProjectGroup &group)
{
    return (group.statusRemoved != 0 ? QStringLiteral("删除于 ") : QStringLiteral("更新于 "))
           + DateFormatUtil::format(group.lastUpdateTime);
}

QString ProjectGroupItem::creatorText(const ProjectGroup &group)
{
    QString name;
    QString mobile;
    // The staff record wins, and without one the home controller's photog stands in. With neither,
    // both texts stay empty and the sentence is still built. _build picks the avatar in the same
    // order, so keep the two in step.
    if (group.staff) {
        name = group.staff->nickname;
        mobile = group.staff->mobileNum;
    } else if (const HomeController *home = HomeController::find(); home && home->photog()) {
        name = home->photog()->nickname;
        mobile = home->photog()->mobileNum;
    }
    return name + QStringLiteral("(") + CommonUtil::formatStarMobile(mobile) + QStringLiteral(")于")
           + DateFormatUtil::formatSimple(group.createTime) + QStringLiteral("创建该项目");
}

void ProjectGroupItem::_build()
{
    const int height = int(_width / kAspect);
    setFixedSize(_width, height);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *strip = new QWidget(content);
    auto *covers = new QHBoxLayout(strip);
    covers->setContentsMargins(10, 10, 10, 0);
    covers->setSpacing(10);
    const QStringList coverUrls = coverSlots(_group);
    // The 40 is two margins and two gaps of 10; the other limit is the height left by the footer
    // and top margin. At width 300 both give 86. At 240 the height is 128, the limits are 66 and
    // 54, and 54 wins. The floor of 1 keeps a tiny card from asking for a negative size.
    const int side = std::max(1, std::min((_width - 40) / 3, height - kGroupCardFooter - 10));
    if (!coverUrls.isEmpty()) {
        for (int i = 0; i < 3; ++i) {
            // Unfilled slots still take their share of the strip, so one or two covers do not
            // spread over the whole width.
            if (i >= coverUrls.size()) {
                covers->addStretch(1);
                continue;
            }
            CachedImageOptions image;
            image.url = coverUrls.at(i);
            image.requestWidth = 200;
            image.width = side;
            image.height = side;
            image.radius = 4;
            image.placeholder = groupCoverPlaceholder(side, devicePixelRatioF());
            auto *picture = new CustomCachedNetworkImage(image, strip);
            picture->setObjectName(QStringLiteral("groupCover"));
            picture->setFixedSize(side, side);
            // The slot's ground shows until the picture is there, and stays
            // under one that cannot be had.
            picture->setAttribute(Qt::WA_StyledBackground);
            picture->setStyleSheet(QStringLiteral("#groupCover { %1 }").arg(Theme::fillStyle(Theme::whiteAt(13 / 255.0), 4)));
            if (i == 2 && !moreText(_group).isEmpty()) {
                auto *veil = groupCardLabel(moreText(_group), 24, Theme::text(), picture, true);
                // setStyleSheet replaces the label's earlier sheet, so the text style is given
                // again along with the dark fill.
                veil->setStyleSheet(Theme::fillStyle(QColor(0, 0, 0, 153), 4) + Theme::textStyle(Theme::text()));
                veil->setObjectName(QStringLiteral("groupCoverMore"));
                veil->setAlignment(Qt::AlignCenter);
                veil->setGeometry(0, 0, side, side);
            }
            covers->addWidget(picture, 1);
        }
    }
    column->addWidget(strip, 1);

    auto *footer = new QWidget(content);
    footer->setFixedHeight(kGroupCardFooter);
    auto *lines = new QVBoxLayout(footer);
    lines->setContentsMargins(10, 10, 10, 10);
    lines->setSpacing(4);
    auto *title = groupCardLabel({}, 14, Theme::text(), footer);
    title->setObjectName(QStringLiteral("groupTitle"));
    // QLabel does not shorten text by itself. The label is made empty first because the cut needs
    // its font; the 20 is the footer's two side margins.
    title->setText(title->fontMetrics().elidedText(_group.title, Qt::ElideRight, _width - 20));
    lines->addWidget(title);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *time = groupCardLabel(timeText(_group), 12, Theme::whiteAt(64 / 255.0), footer);
    time->setObjectName(QStringLiteral("groupTime"));
    row->addWidget(time, 1);
    QWidget *avatar = nullptr;
    if (_group.staff) {
        avatar = new CharAvatar(_group.staff->avatar, _group.staff->nickname, 18, footer);
    } else {
        CachedImageOptions image;
        const HomeController *home = HomeController::find();
        image.url = home && home->photog() ? CommonUtil::scaleImage(home->photog()->avatar, 200) : QString();
        image.width = 18;
        image.height = 18;
        image.circular = true;
        avatar = new CustomCachedNetworkImage(image, footer);
    }
    avatar->setObjectName(QStringLiteral("groupCreator"));
    avatar->setFixedSize(18, 18);
    avatar->setToolTip(creatorText(_group));
    row->addWidget(avatar);
    lines->addLayout(row);
    column->addWidget(footer);

    ContainerWithMore::Options options;
    options.radius = 4;
    options.highlightBorder = true;
    options.noMenu = _group.statusRemoved != 0;
    // The callbacks test this pointer in case the card is gone when they run. They read _group at
    // that moment, so they act on the record then shown.
    QPointer<ProjectGroupItem> self = this;
    options.onPressed = [self] {
        if (!self)
            return;
        emit self->opened(self->_group);
        ProjectGroupPage::open(self->_group);
    };
    // A removed group gets no menu entries, in step with noMenu above, but a press still opens it.
    if (_group.statusRemoved == 0) {
        options.menu.append(MenuFlyoutItem::entry(QStringLiteral("重命名"), [self] {
            if (self)
                showRenameDialog(self, self->_group);
        }));
        options.menu.append(MenuFlyoutItem::separator());
        options.menu.append(MenuFlyoutItem::entry(QStringLiteral("删除"), [self] {
            if (self)
                showDeleteDialog(self, self->_group);
        }));
    }
    _container = new ContainerWithMore(content, options, this);
    layout()->addWidget(_container);
}

DialogHandle ProjectGroupItem::showRenameDialog(QWidget *context, const ProjectGroup &group)
{
    auto *box = new QLineEdit;
    box->setObjectName(QStringLiteral("groupRenameBox"));
    box->setPlaceholderText(QStringLiteral("输入新的项目名称"));
    box->setMaxLength(ProjectEditDialog::kMaxLength);
    box->setFixedHeight(40);
    ProjectEditDialog::filterAsTyped(box);
    GroupCardDialog d = groupCardDialog(QStringLiteral("重命名：") + group.title,
                                        QStringLiteral("groupRenameDialog"), box);
    const qint64 id = group.id;
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, new MyDragToMoveArea(d.dialog)));
    QObject::connect(d.cancel, &QPushButton::clicked, d.body, [handle] { handle->close(); });
    CommonDialog *dialog = d.dialog;
    QPushButton *confirm = d.confirm;
    // The dialog stays with the typed name until the rename is done.
    QObject::connect(d.confirm, &QPushButton::clicked, d.body, [handle, box, dialog, confirm, id] {
        // Trimming serves this test only: spaces alone are refused, while a name with a leading
        // space is sent with it.
        if (box->text().trimmed().isEmpty()) {
            ViewUtil::showInfoBar(dialog, QStringLiteral("请填写项目名称"), {}, InfoBarSeverity::error, 2);
            return;
        }
        // Off until the answer comes, so a second click cannot send the rename twice. Cancel still
        // works meanwhile, which is why the button pointer is guarded.
        confirm->setEnabled(false);
        QPointer<QPushButton> button(confirm);
        ProjectGroupController::renameGroup(id, box->text(), box, [handle, button](WriteEnding ending) {
            if (button)
                button->setEnabled(true);
            // Any other ending leaves the dialog open with confirm switched on again, ready for
            // another try.
            if (carriedOut(ending))
                handle->close();
        });
    });
    // Focus is set on the next turn of the event loop, once the dialog has been put up; with box
    // as context the call is dropped if box is destroyed first.
    QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
    return *handle;
}

DialogHandle ProjectGroupItem::showDeleteDialog(QWidget *context, const ProjectGroup &group)
{
    auto *text = groupCardLabel(QStringLiteral("删除后可在回收站找回"), 14, Theme::text(), nullptr);
    text->setAlignment(Qt::AlignCenter);
    GroupCardDialog d = groupCardDialog(QStringLiteral("确定删除该项目吗?"), QStringLiteral("groupDeleteDialog"), text);
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, new MyDragToMoveArea(d.dialog)));
    // Copied, since group is a reference that may no longer be valid when confirm is clicked.
    const qint64 id = group.id;
    QObject::connect(d.cancel, &QPushButton::clicked, d.body, [handle] { handle->close(); });
    QPushButton *confirm = d.confirm;
    QObject::connect(d.confirm, &QPushButton::clicked, d.body, [handle, id, confirm] {
        confirm->setEnabled(false);
        QPointer<QPushButton> button(confirm);
        ProjectGroupController::removeGroup(id, confirm, [handle, button](WriteEnding ending) {
            if (button)
                button->setEnabled(true);
            if (carriedOut(ending))
                handle->close();
        });
    });
    return *handle;
}

} // namespace vantrel
