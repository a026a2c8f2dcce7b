/*
 * Shows and steers an FTP server that takes in photos from cameras: where they are saved, the
 * sign-in, start and stop, and what has gone wrong. The controller holds the state. What the user
 * does calls the controller, and its `changed` signal leads back to _refresh(), which rewrites the
 * widgets from it. The constructor therefore has to create the widgets before the first refresh.
 * Edits of the sign-in go through _saveLogin(), which passes them on just while the server is
 * stopped.
 */
#include "page/tools/ftp_dialog.h"

#include "controller/tools/ftp_tool_controller.h"
#include "iconfont/icon_font.h"
#include "platform/file_opener.h"
#include "platform/platform_services.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

CommonDialogOptions ftpDialogOptions()
{
    CommonDialogOptions options;
    options.maxWidth = 500;
    options.maxHeight = 600;
    options.title = QStringLiteral("FTP工具");
    options.titleBarColor = Theme::sidePanel();
    options.backgroundColor = Theme::dialogGround();
    return options;
}

// A green underlined text that runs the action when clicked.
QLabel *ftpLink(const QString &text, QWidget *context, std::function<void()> action)
{
    auto *label = Theme::label(QStringLiteral("<u>%1</u>").arg(text), 13, Theme::accent());
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // QLabel has no clicked signal, so an event filter stands in for one. The filter is a child of
    // the label, so it is deleted along with it and needs no other owner.
    struct Clicks : QObject
    {
        std::function<void()> action;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Runs the action on the release of the left button and swallows that event; other
            // buttons and event types go on to the label.
            if (event->type() == QEvent::MouseButtonRelease
                && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                action();
                return true;
            }
            return false;
        }
    };
    auto *clicks = new Clicks;
    clicks->setParent(label);
    clicks->action = std::move(action);
    label->installEventFilter(clicks);
    Q_UNUSED(context)
    return label;
}

QLineEdit *ftpEdit(const QString &objectName)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setFixedHeight(32);
    edit->setFont(Theme::font(13));
    edit->setStyleSheet(Theme::fieldEditStyle());
    return edit;
}

// A red line of the dialog's notices, wrapped and centred.
QLabel *ftpFailureLine(const QString &objectName)
{
    QLabel *line = Theme::label({}, 13, Theme::failureText());
    line->setObjectName(objectName);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    // Plain text, so angle brackets in a path or message are shown as they are and not read as
    // markup.
    line->setTextFormat(Qt::PlainText);
    return line;
}

} // namespace

// An empty type whose pointer is used as a third argument, to keep the constructor that takes a
// ready body apart from the one that takes a parent alone. The pointer passed is null and is not
// read.
struct FtpDialog::Body
{
};

// The body is needed twice, by the CommonDialog base and by the constructor's own code that fills
// it. Creating it here and delegating gives both the same pointer.
FtpDialog::FtpDialog(QWidget *parent) : FtpDialog(new QWidget, parent, nullptr) {}

FtpDialog::FtpDialog(QWidget *body, QWidget *parent, const Body *)
    : CommonDialog(body, ftpDialogOptions(), parent), _controller(FtpToolController::findOrPut())
{
    setObjectName(QStringLiteral("ftpDialog"));
    // As tall as what it shows (600 with the title strip at the most): no
    // empty band under the status line.
    body->setFixedWidth(500);
    auto *column = new QVBoxLayout(body);
    // 500 less 70 on either side leaves 360, the width of the connection panel and the main
    // button, so the folder field and the sign-in row line up with them.
    column->setContentsMargins(70, 24, 70, 24);
    column->setSpacing(0);

    column->addWidget(_connectionPanel(), 0, Qt::AlignHCenter);
    column->addSpacing(24);

    column->addLayout(_folderHeader());
    column->addSpacing(10);
    column->addWidget(_folderField());
    column->addSpacing(20);

    column->addLayout(_loginRow());
    column->addSpacing(30);

    _mainButton = new QPushButton;
    _mainButton->setObjectName(QStringLiteral("ftpMainButton"));
    _mainButton->setFixedSize(360, 40);
    _mainButton->setCursor(Qt::PointingHandCursor);
    _mainButton->setFont(Theme::font(15));
    connect(_mainButton, &QPushButton::clicked, this, [this] {
        // Start or stop is decided from the controller's state at the click, not from the caption.
        // This check also covers _stop(), which uses the controller without testing it.
        if (!_controller)
            return;
        if (_controller->isRunning())
            _stop();
        else
            _controller->startServer();
    });
    column->addWidget(_mainButton, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    _status = Theme::label({}, 13, Theme::faintText());
    _status->setObjectName(QStringLiteral("ftpStatus"));
    // _refresh() wraps the number of cameras in a styled span, which needs rich text.
    _status->setTextFormat(Qt::RichText);
    _status->setAlignment(Qt::AlignCenter);
    column->addWidget(_status);
    column->addSpacing(10);
    // Why the photos do not arrive, and what to do; the addresses refused
    // after too many wrong passwords, and until when; the photos whose
    // camera went before they were whole.
    _problem = ftpFailureLine(QStringLiteral("ftpProblem"));
    _lockout = ftpFailureLine(QStringLiteral("ftpLockout"));
    _cutOff = ftpFailureLine(QStringLiteral("ftpCutOff"));
    // The three lines stay in the column for good; _refresh() hides those with nothing to tell,
    // and a hidden widget takes no room in the layout.
    for (QLabel *line : {_problem, _lockout, _cutOff})
        column->addWidget(line);

    // Without a controller the dialog still opens, but its values stay empty and its buttons do
    // nothing, since the handlers test for it too.
    if (_controller) {
        connect(_controller, &FtpToolController::changed, this, &FtpDialog::_refresh);
        // While it is in view it tells what the page's bars would.
        _controller->followDialog(this);
    }
    // `changed` tells of later changes alone, so the first fill is made by hand. It must stay
    // below the calls that create the panels, because it writes to their widgets without testing
    // them for null.
    _refresh();
}

FtpDialog::~FtpDialog() = default;

// The connection details a camera needs.
QWidget *FtpDialog::_connectionPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("ftpConnectionPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#ftpConnectionPanel { %1 }").arg(Theme::fillStyle(Theme::whiteAt(0.04), 10)));
    // The fixed size keeps what lies below from shifting when the one-line notice gives way to the
    // four rows.
    panel->setFixedSize(360, 175);
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(20, 16, 20, 16);
    panelColumn->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addWidget(Theme::label(QStringLiteral("连接信息"), 15, Theme::text(), true));
    header->addStretch(1);
    _copyLink = ftpLink(QStringLiteral("复制"), this, [this] {
        if (_controller)
            _controller->copy();
    });
    _copyLink->setObjectName(QStringLiteral("ftpCopy"));
    header->addWidget(_copyLink);
    panelColumn->addLayout(header);
    // Page 0 is the notice and page 1 the rows. _refresh() picks them by index, so the order of
    // the two addWidget calls has to stay.
    _details = new QStackedWidget;
    auto *stopped = Theme::label(QStringLiteral("服务尚未启动"), 14, Theme::faintText());
    stopped->setAlignment(Qt::AlignCenter);
    _details->addWidget(stopped);
    auto *rows = new QWidget;
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(6);
    // _refresh() relies on this order: it writes the address, port, user name and password to
    // _values[0] to _values[3]. A row moved here has to be moved there as well.
    const QString labels[4] = {QStringLiteral("IP："), QStringLiteral("端口："), QStringLiteral("用户名："),
                               QStringLiteral("密码：")};
    for (int i = 0; i < 4; ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(Theme::label(labels[i], 14, Theme::faintText()));
        _values[i] = Theme::label({}, 14, Theme::text());
        // Selectable, so a single value can be taken by hand, apart from the link that copies
        // through the controller.
        _values[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(_values[i], 1);
        rowsColumn->addLayout(row);
    }
    _details->addWidget(rows);
    panelColumn->addWidget(_details, 1);
    return panel;
}

// "照片保存位置：" and "查看文件夹".
QHBoxLayout *FtpDialog::_folderHeader()
{
    auto *folderHeader = new QHBoxLayout;
    folderHeader->addWidget(Theme::label(QStringLiteral("照片保存位置："), 14, Theme::text()));
    folderHeader->addStretch(1);
    _openFolder = ftpLink(QStringLiteral("查看文件夹"), this, [this] {
        // _refresh() hides the link while no folder is set, yet the click checks again. The
        // platform's opener may be null too, and then nothing happens.
        if (!_controller || _controller->saveDirectory().isEmpty())
            return;
        if (auto *service = platform::fileOpener())
            service->openPath(_controller->saveDirectory());
    });
    folderHeader->addWidget(_openFolder);
    return folderHeader;
}

// Where the photos land: a press anywhere on it picks another folder.
QWidget *FtpDialog::_folderField()
{
    // One button inside another: the inner one handles its own clicks and does not hand them to
    // the field, so both are connected to the same action and a press runs it once.
    auto *field = new QPushButton;
    field->setObjectName(QStringLiteral("ftpFolderField"));
    field->setFixedHeight(40);
    field->setCursor(Qt::PointingHandCursor);
    field->setStyleSheet(QStringLiteral("#ftpFolderField { %1 border: none; }").arg(Theme::fillStyle(Theme::fieldFill(), 8)));
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(12, 0, 6, 0);
    _folderText = Theme::label({}, 13, Theme::text());
    _folderText->setAttribute(Qt::WA_TransparentForMouseEvents);
    _folderText->setMinimumWidth(10);
    // The label's width hint is ignored, so a long path cannot push the row wider; its stretch of
    // 1 gives it whatever the button leaves.
    _folderText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fieldRow->addWidget(_folderText, 1);
    _folderButton = new QPushButton;
    _folderButton->setObjectName(QStringLiteral("ftpFolderButton"));
    _folderButton->setFixedSize(30, 30);
    _folderButton->setCursor(Qt::PointingHandCursor);
    _folderButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    auto *iconRow = new QHBoxLayout(_folderButton);
    iconRow->setContentsMargins(0, 0, 0, 0);
    auto *icon = new IconFont(IconNames::dakaiwenjianjia, 16, Theme::text().name());
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    iconRow->addWidget(icon, 0, Qt::AlignCenter);
    fieldRow->addWidget(_folderButton);
    const auto select = [this] {
        if (_controller)
            _controller->selectDirectory();
    };
    connect(field, &QPushButton::clicked, this, select);
    connect(_folderButton, &QPushButton::clicked, this, select);
    return field;
}

// The sign-in the camera uses, changeable while stopped.
QHBoxLayout *FtpDialog::_loginRow()
{
    auto *login = new QHBoxLayout;
    login->setSpacing(8);
    _portEdit = ftpEdit(QStringLiteral("ftpPortEdit"));
    // With a validator set, QLineEdit holds back editingFinished until the text is acceptable, so
    // a port left empty or at 0 does not start a save from this field. 1 to 65535 are the port
    // numbers TCP can use.
    _portEdit->setValidator(new QIntValidator(1, 65535, _portEdit));
    _portEdit->setFixedWidth(70);
    _userEdit = ftpEdit(QStringLiteral("ftpUserEdit"));
    _passwordEdit = ftpEdit(QStringLiteral("ftpPasswordEdit"));
    _passwordEdit->setEchoMode(QLineEdit::Password);
    login->addWidget(Theme::label(QStringLiteral("端口"), 13, Theme::faintText()));
    login->addWidget(_portEdit);
    login->addWidget(Theme::label(QStringLiteral("用户名"), 13, Theme::faintText()));
    login->addWidget(_userEdit, 1);
    login->addWidget(Theme::label(QStringLiteral("密码"), 13, Theme::faintText()));
    login->addWidget(_passwordEdit, 1);
    // Leaving any of the fields, or pressing Enter in it, saves the three values together.
    for (QLineEdit *edit : {_portEdit, _userEdit, _passwordEdit})
        connect(edit, &QLineEdit::editingFinished, this, &FtpDialog::_saveLogin);
    return login;
}

void FtpDialog::_saveLogin()
{
    // Disabling a focused field takes its focus, which can emit editingFinished just as the server
    // starts. With the server running, that ends here and the sign-in stays as it was.
    if (!_controller || _controller->isRunning())
        return;
    // toInt() gives 0 for an empty port, which is possible when one of the other fields starts the
    // save; setLogin() is then the one to judge it.
    const int port = _portEdit->text().toInt();
    // Tabbing through the fields without a change ends here, so setLogin() is not called for
    // nothing.
    if (port == _controller->port() && _userEdit->text() == _controller->username()
        && _passwordEdit->text() == _controller->password())
        return;
    if (!_controller->setLogin(port, _userEdit->text(), _passwordEdit->text())) {
        ViewUtil::showInfoBar(this, QStringLiteral("端口、用户名或密码无效"));
        // Puts the controller's values back over the refused ones. A field that has the focus
        // keeps its text, because _refresh() leaves it alone.
        _refresh();
    }
}

// Stops at once when nothing is coming in. During a transfer it asks first, since stopping cuts
// the transfer off, and the server runs on until the answer.
void FtpDialog::_stop()
{
    if (!_controller->isReceiving()) {
        _controller->stopServer();
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("相机正在传输照片，停止后本次传输将中断，未传完的照片不会保存");
    options.confirmText = QStringLiteral("停止FTP");
    // Enter does not confirm, so a stray key press cannot break off a transfer.
    options.enterConfirms = false;
    // Holds the controller, not the dialog, and tests it when the answer comes, since time passes
    // while the question is open. isReceiving() is not asked again: a yes stops the server even if
    // the transfer has ended meanwhile.
    options.callback = [controller = _controller] {
        if (controller)
            controller->stopServer();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定停止FTP吗？"), options);
}

// Copies the controller's state into the widgets and changes nothing in the controller, so it can
// run as often as `changed` comes. Filling the fields does not start a save, because setText()
// does not emit editingFinished.
void FtpDialog::_refresh()
{
    if (!_controller)
        return;
    const FtpToolController &c = *_controller;
    const bool running = c.isRunning();
    _details->setCurrentIndex(running ? 1 : 0);
    _copyLink->setVisible(running);
    _values[0]->setText(c.ipAddress().isEmpty() ? QStringLiteral("未知") : c.ipAddress());
    _values[1]->setText(QString::number(c.port()));
    _values[2]->setText(c.username());
    _values[3]->setText(c.password());
    const QString folder = c.saveDirectory();
    _openFolder->setVisible(!folder.isEmpty());
    if (folder.isEmpty()) {
        _folderText->setText(QStringLiteral("点击选择照片要保存的位置"));
        Theme::styleLabel(_folderText, 13, Theme::faintText());
    } else {
        // Of the field's 360 pixels, the margins of 12 and 6 and the button's 30 leave 312 before
        // the row's spacing, hence the limit of 300. Cutting in the middle keeps both ends of the
        // path in view, and the tooltip has the whole of it.
        _folderText->setText(_folderText->fontMetrics().elidedText(folder, Qt::ElideMiddle, 300));
        _folderText->setToolTip(folder);
        Theme::styleLabel(_folderText, 13, Theme::text());
    }
    _folderButton->setEnabled(!running);
    for (QLineEdit *edit : {_portEdit, _userEdit, _passwordEdit})
        edit->setEnabled(!running);
    // A field being typed in is skipped: `changed` can come for other reasons, such as a camera
    // connecting, and would wipe out half-typed text.
    if (!_portEdit->hasFocus())
        _portEdit->setText(QString::number(c.port()));
    if (!_userEdit->hasFocus())
        _userEdit->setText(c.username());
    if (!_passwordEdit->hasFocus())
        _passwordEdit->setText(c.password());
    _mainButton->setText(running ? QStringLiteral("停止FTP") : QStringLiteral("启动FTP"));
    QColor fill = running ? QColor::fromRgb(0xE53935) : Theme::accent();
    const QColor text = running ? Theme::text() : QColor(Qt::black);
    // Taken before setAlpha(), so the normal state keeps the fill as it is, and the hover state
    // gets the same colour at 230 of 255, about 90 percent. With the two lines swapped both states
    // would look alike.
    const QString look = Theme::fillStyle(fill, 8);
    fill.setAlpha(230);
    _mainButton->setStyleSheet(QStringLiteral("#ftpMainButton { %1 %2 border: none; } #ftpMainButton:hover { %3 }")
                                   .arg(look, Theme::textStyle(text), Theme::fillStyle(fill)));
    _status->setText(running ? QStringLiteral("已启动，当前已连接 <span style=\"color:#00E64B; font-size:18px;"
                                              " font-weight:bold;\">%1</span> 台相机")
                                   .arg(c.connectedCameras().size())
                             : QStringLiteral("点击启动FTP服务，即可开始连接相机"));
    // At most three addresses are spelled out, in the map's key order. With five locked out the
    // text has three address lines, one saying that 2 more are locked, and the hint to check the
    // sign-in. With none it stays empty and the line is hidden.
    QStringList locked;
    const QMap<QString, QDateTime> lockedOut = c.lockedOut();
    for (auto it = lockedOut.cbegin(); it != lockedOut.cend() && locked.size() < 3; ++it)
        locked << QStringLiteral("%1 密码错误次数过多，已锁定至 %2").arg(it.key(), it.value().toString(QStringLiteral("HH:mm")));
    // Has to come before the hint is added: up to here locked.size() is the number of addresses
    // shown, so the difference is the number left out, 5 - 3 = 2.
    if (lockedOut.size() > locked.size())
        locked << QStringLiteral("另有 %1 个地址被锁定").arg(lockedOut.size() - locked.size());
    if (!locked.isEmpty())
        locked << QStringLiteral("请核对相机中的FTP用户名和密码");
    // The three notices get their texts in either state but show just while the server runs, so
    // what is left from an earlier run does not appear beside the start button.
    _problem->setText(c.storeProblem());
    _problem->setVisible(running && !c.storeProblem().isEmpty());
    _lockout->setText(locked.join(QLatin1Char('\n')));
    _lockout->setVisible(running && !locked.isEmpty());
    _cutOff->setText(c.cutOffText());
    _cutOff->setVisible(running && !c.cutOff().isEmpty());
}

} // namespace vantrel
