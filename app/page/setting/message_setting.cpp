#include "page/setting/message_setting.h"

#include "controller/home/home_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "widget/theme.h"
#include "page/setting/mp_qr_code.h"
#include "widget/read_failed_view.h"
#include "widget/toggle_switch.h"
#include "service/photog_mp_service.h"
#include "widget/view_util.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A reminder kind: a small white square, its title and under it what it does.
QWidget *reminderItem(const QString &title, const QString &description)
{
    auto *item = new QWidget;
    auto *grid = new QGridLayout(item);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    auto *bullet = new QWidget;
    bullet->setFixedSize(6, 6);
    bullet->setStyleSheet(Theme::fillStyle(Theme::text()));
    grid->addWidget(bullet, 0, 0, Qt::AlignVCenter);
    grid->addWidget(Theme::label(title), 0, 1);
    QLabel *what = Theme::label(description, 12, Theme::secondaryText());
    what->setWordWrap(true);
    grid->addWidget(what, 1, 1);
    grid->setColumnStretch(1, 1);
    return item;
}

} // namespace

MessageSetting::MessageSetting(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 36, 40, 30);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(Theme::label(QStringLiteral("公众号消息提醒")));
    _switch = new ToggleSwitch;
    row->addWidget(_switch);
    // Until a read has told where the switch stands, a failed one shows in
    // its place: the switch would show "off" and turn on through a binding
    // the studio may already have.
    _failed = new ReadFailedView([this] { loadMp(); }, this, true);
    _failed->hide();
    row->addWidget(_failed);
    row->addStretch(1);
    column->addLayout(row);
    column->addSpacing(10);
    QLabel *note = Theme::label(QStringLiteral("开启后，可通过微信公众号接收以下消息提醒"), 12, Theme::secondaryText());
    note->setWordWrap(true);
    column->addWidget(note);
    column->addSpacing(20);
    column->addWidget(reminderItem(QStringLiteral("预约提醒"), QStringLiteral("客户在小程序预约后，会通过微信消息及时通知您")));
    column->addSpacing(16);
    column->addWidget(reminderItem(QStringLiteral("选片提醒"), QStringLiteral("客户在小程序提交选片后，会通过微信消息及时通知您")));
    column->addSpacing(16);
    column->addWidget(reminderItem(QStringLiteral("其他提醒"), QStringLiteral("其他消息提醒，如：档期计划提醒等")));
    column->addStretch(1);

    connect(_switch, &ToggleSwitch::requested, this, &MessageSetting::_requested);
    // Every switch that reached the backend, whatever its ending: the
    // switch and the home screen show what the backend holds.
    bus().on(Events::mpUpdated, [this](const QVariant &) {
        loadMp();
        _reloadHome();
    }, this);
    _redraw();
}

void MessageSetting::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        loadMp();
}

void MessageSetting::loadMp()
{
    const quint64 generation = ++_generation;
    PhotogMpService().getInfo(this, [this, generation](std::optional<PhotogMp> record, const CallStatus &status) {
        if (generation != _generation)
            return;
        if (status.ok()) {
            _read = true;
            _photogMp = std::move(record);
        } else {
            // The switch keeps what an earlier read showed.
            ReadFailedView::showErrorBar(status);
            _failed->setStatus(status);
        }
        _switch->setVisible(_read);
        _failed->setVisible(!_read);
        _redraw();
        emit loaded();
    });
}

void MessageSetting::openMsg()
{
    HomeController::switchMessages(true, this);
}

void MessageSetting::closeMsg()
{
    HomeController::switchMessages(false, this);
}

void MessageSetting::_requested(bool on)
{
    if (!on) {
        closeMsg();
        return;
    }
    if (_photogMp) {
        openMsg();
        return;
    }
    // Not bound yet: the QR code first; what the user did shows in the
    // record read after it closes.
    MyDialogOptions options;
    options.onClosed = [self = QPointer<MessageSetting>(this)](const QVariant &) {
        if (self)
            self->loadMp();
        _reloadHome();
    };
    ViewUtil::showMyDialog(this, new MpQrCode, std::move(options));
}

void MessageSetting::_redraw()
{
    _switch->setOn(_photogMp && _photogMp->msgOpen == 1);
}

void MessageSetting::_reloadHome()
{
    if (HomeController *home = HomeController::find())
        home->loadMp();
}

} // namespace vantrel
