/*
 * Shows the signed-in member's details and studio account, and lets the member replace the avatar.
 * The rows are built from the current account and rebuilt whole whenever the HomeController
 * reports a change. A click on the avatar leads from the file picker through the size test to the
 * upload, and only a stored file goes on to StaffWrites, since the write needs the upload's
 * result. From the upload on, the callbacks do not touch the dialog, so the change completes even
 * if it is closed.
 */
#include "page/role/staff_info_dialog.h"

#include "controller/role/staff_writes.h"

#include "controller/home/home_controller.h"
#include "iconfont/icon_font.h"
#include "model/photog.h"
#include "page/role/team_widgets.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "qiniu/storage/qn_storage.h"
#include <QCoreApplication>
#include "service/api_session.h"
#include "service/cloud_put.h"
#include "service/staff_service.h"
#include "utils/clock.h"
#include "utils/common_util.h"
#include "widget/done_bar.h"
#include "widget/avatar/staff_avatar.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/common_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Returns a reference to one function-local object, so `setStorageSetup` can assign through it and
// all dialogs share the value. It starts as an empty function and is read when an upload starts,
// so it must be set before that.
std::function<void(Storage &)> &staffInfoStorageSetup()
{
    static std::function<void(Storage &)> setup;
    return setup;
}

// Prefers the home page's account and falls back to the session's when there is no home controller
// or it has no account yet. The result may be null, and its `staff` may be missing; callers test
// both.
std::shared_ptr<Photog> staffInfoAccount()
{
    if (HomeController *home = HomeController::find(); home && home->photog())
        return home->photog();
    return ApiSession::shared().account();
}

// The round avatar button with its camera layer.
class StaffAvatarButton : public QWidget
{
public:
    StaffAvatarButton(const Staff &staff, std::function<void()> onClick)
        : _onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("staffAvatarButton"));
        setFixedSize(60, 60);
        setCursor(Qt::PointingHandCursor);
        auto *avatar = new StaffAvatar(staff, 60, this);
        avatar->move(0, 0);
        // Created after the avatar, so it is stacked above it and darkens the picture.
        auto *layer = new QWidget(this);
        layer->setFixedSize(60, 60);
        // Takes the layer and the camera icon in it out of mouse handling; otherwise they would
        // lie between the pointer and the button.
        layer->setAttribute(Qt::WA_TransparentForMouseEvents);
        layer->setStyleSheet(Theme::fillStyle(Theme::blackAt(0.5), 30));
        auto *camera = new IconFont(IconNames::xiangji, 25, Theme::text().name(), layer);
        // Centres the icon by its size hint: a hint 26 wide gives an x of (60 - 26) / 2 = 17.
        camera->move((60 - camera->sizeHint().width()) / 2, (60 - camera->sizeHint().height()) / 2);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (_onClick)
            _onClick();
    }

private:
    std::function<void()> _onClick;
};

QHBoxLayout *staffInfoRow(const QString &label, QWidget *value)
{
    auto *row = new QHBoxLayout;
    row->addWidget(Theme::label(label, 14, Theme::secondaryText()));
    row->addStretch(1);
    row->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

QLabel *staffInfoValue(const QString &text, bool elide)
{
    QLabel *label = Theme::label(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (elide) {
        // The text is cut to 200 pixels so that a long name or role list does not widen the
        // 345-pixel dialog; the tooltip keeps it whole.
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 200));
        label->setToolTip(text);
    }
    return label;
}

} // namespace

StaffInfoDialog::StaffInfoDialog(QWidget *parent)
    : QWidget(parent)
{
    _rows = new QVBoxLayout(this);
    _rows->setContentsMargins(30, 10, 30, 30);
    // Without a home controller at this moment nothing is connected, and the rows stay as first
    // built. With `this` as the receiver the connection ends with the dialog.
    if (HomeController *home = HomeController::find())
        connect(home, &HomeController::changed, this, &StaffInfoDialog::_rebuild);
    _rebuild();
}

DialogHandle StaffInfoDialog::open(QWidget *context)
{
    auto *body = new StaffInfoDialog;
    CommonDialogOptions options;
    options.title = QStringLiteral("账号信息");
    options.maxWidth = 345;
    options.maxHeight = 400;
    options.showCloseButton = true;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("staffInfoDialog"));
    dialog->setFixedWidth(345);
    body->_handle = ViewUtil::showMyDialog(context, dialog);
    return body->_handle;
}

// Staff id 7 at 1000 ms with "me.old.png" gives "image/avatar/staff/7-1000.png": only the part
// after the last dot counts. A path without a dot leaves the extension empty, and the key ends in
// a dot.
QString StaffInfoDialog::avatarKey(qint64 sid, qint64 ms, const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot + 1);
    return QStringLiteral("image/avatar/staff/%1-%2.%3").arg(sid).arg(ms).arg(extension);
}

void StaffInfoDialog::setStorageSetup(std::function<void(Storage &)> setup)
{
    staffInfoStorageSetup() = std::move(setup);
}

void StaffInfoDialog::_rebuild()
{
    // Deleting the widget also takes it out of `_rows` and destroys the rows inside it, so the new
    // content does not pile up below the old.
    delete _content;
    _content = new QWidget;
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    _rows->addWidget(_content);
    // The shared pointer is held to the end of the method, which keeps `staff` below valid.
    // Without an account or staff the dialog stays empty until the next change.
    const auto account = staffInfoAccount();
    if (!account || !account->staff)
        return;
    const Staff &staff = *account->staff;
    column->addLayout(staffInfoRow(QStringLiteral("头像："), new StaffAvatarButton(staff, [this] { pickAvatar(); })));
    column->addLayout(staffInfoRow(QStringLiteral("姓名："), staffInfoValue(staff.nickname, true)));
    column->addLayout(staffInfoRow(QStringLiteral("手机号："), staffInfoValue(staff.mobileNum, false)));
    column->addLayout(staffInfoRow(QStringLiteral("角色："), staffInfoValue(staff.roles, true)));
    auto *main = new QWidget;
    auto *mainRow = new QHBoxLayout(main);
    mainRow->setContentsMargins(0, 0, 0, 0);
    mainRow->setSpacing(8);
    mainRow->addWidget(staffInfoValue(account->nickname, true));
    CachedImageOptions options;
    options.url = CommonUtil::scaleImage(account->avatar, 100);
    options.width = 17;
    options.height = 17;
    options.circular = true;
    auto *studioAvatar = new CustomCachedNetworkImage(options);
    studioAvatar->setFixedSize(17, 17);
    mainRow->addWidget(studioAvatar);
    column->addLayout(staffInfoRow(QStringLiteral("主账号："), main));
}

// Does nothing on a platform without file dialogs. The size is tested before the upload, so a file
// that is too large costs no transfer.
void StaffInfoDialog::pickAvatar()
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.filters = {{QStringLiteral("images"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
    options.multiple = false;
    // The context is this dialog: a file chosen after it closed is dropped.
    dialogs->openFiles(options, this, [this](const QStringList &paths) {
        if (paths.isEmpty() || !_handle.isOpen())
            return;
        // Read again here and not captured before the picker opened, because the account may have
        // changed while the user was choosing.
        const auto account = staffInfoAccount();
        if (!account || !account->staff)
            return;
        if (tooLarge(QFileInfo(paths.first()).size())) {
            ViewUtil::showInfoBar(this, QStringLiteral("头像不能超过1M"));
            return;
        }
        uploadAvatar(paths.first(), *account->staff);
    });
}

void StaffInfoDialog::uploadAvatar(const QString &path, const Staff &staff)
{
    const DialogHandle loading = ViewUtil::showLoadingDialog(this);
    // The time in the key gives a later upload by the same member a new key, so it does not
    // overwrite the earlier file.
    const QString key = avatarKey(staff.id, Clock::now().toMSecsSinceEpoch(), path);
    // The application is the context, not this dialog, so the answer still arrives after the
    // dialog has closed. The callback captures only the loading handle, and a failure is shown in
    // the global bar for the same reason.
    QObject *app = QCoreApplication::instance();
    CloudPut{staffInfoStorageSetup(), key}.file(path, app, [loading](std::optional<QString> stored) {
        if (!stored) {
            ViewUtil::hideLoadingDialog(loading);
            ViewUtil::showGlobalInfoBar(QStringLiteral("上传失败"));
            return;
        }
        // The upload's wait gives way to the write's own; the write
        // announces "photogUpdated" once it has ended, and this dialog shows
        // the avatar of the account read again.
        ViewUtil::hideLoadingDialog(loading);
        // Starts only with a stored file, so a failed upload leaves the account's avatar as it
        // was.
        StaffWrites::updateOwnAvatar(*stored, [](const Written<NoData> &written) {
            DoneBar::tell(written.ending, QStringLiteral("修改成功"));
        });
    });
}

} // namespace vantrel
