/*
 * Shows one of two forms in a stack: a newer version with its download button, or the running
 * version with a button to check again. _rebuild picks the form from the home controller's state,
 * once at construction and again when the controller reports a change. Both buttons close the
 * dialog first and act afterwards, so their handlers work from local copies.
 */
#include "page/setting/version_dialog.h"

#include "controller/home/home_controller.h"
#include "widget/theme.h"
#include "page/setting/app_logo.h"
#include "page/setting/version_check.h"
#include "platform/key_value_store.h"
#include "widget/dialog_panel.h"
#include "widget/my_title_bar.h"
#include "widget/window_buttons/mac_buttons.h"
#include "widget/window_buttons/window_buttons.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

constexpr int kWidth = 300;
constexpr int kHeaderHeight = 40;

// kWidth limits the dialog here and fixes the body's width in the constructor, so both follow from
// the one constant.
CommonDialogOptions versionDialogOptions()
{
    CommonDialogOptions options;
    options.maxWidth = kWidth;
    options.maxHeight = 600;
    options.title = QStringLiteral("更新版本");
    options.titleBarColor = Theme::sidePanel();
    options.backgroundColor = QColor::fromRgba(0xFF272729);
    return options;
}

QLabel *centredLabel(int size, const QColor &colour, bool bold = false, const QString &text = {})
{
    QLabel *label = Theme::label(text, size, colour);
    if (bold) {
        QFont font = label->font();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
    }
    label->setAlignment(Qt::AlignCenter);
    // Wrapping lets a long text grow downwards, as the body's width is fixed.
    label->setWordWrap(true);
    return label;
}

QPushButton *button(const QString &text, bool primary)
{
    auto *b = new QPushButton(text);
    b->setFixedHeight(35);
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("primary", primary);
    return b;
}

} // namespace

// The body is made before the base class is constructed, because the base takes it and the other
// constructor fills it. The unused third argument only selects that constructor.
VersionDialog::VersionDialog(QWidget *parent) : VersionDialog(new QWidget, parent, nullptr) {}

VersionDialog::VersionDialog(QWidget *body, QWidget *parent, const Body *)
    : CommonDialog(body, versionDialogOptions(), parent)
{
    panel()->setRadius(12);
    if (MyTitleBar *bar = titleBar()) {
        // A header lower than a dialog's usual 44: the bar and its buttons' row
        // take the header's height, so the close circle sits level with the title.
        for (QWidget *part : {bar->parentWidget(), static_cast<QWidget *>(bar), static_cast<QWidget *>(bar->macButtons()),
                              static_cast<QWidget *>(bar->windowButtons())})
            if (part)
                part->setFixedHeight(kHeaderHeight);
    }
    body->setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(body);
    // With 30 on either side, the 300 wide body leaves 240 for the forms and their wrapped labels.
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(0);
    _forms = new QStackedWidget;
    column->addWidget(_forms);

    // A newer version: its name, description and the download.
    auto *newer = new QWidget;
    auto *newerColumn = new QVBoxLayout(newer);
    newerColumn->setContentsMargins(0, 0, 0, 0);
    newerColumn->setSpacing(0);
    newerColumn->addWidget(new AppLogo(77, 19), 0, Qt::AlignHCenter);
    newerColumn->addSpacing(20);
    _newName = centredLabel(16, Theme::text(), true);
    newerColumn->addWidget(_newName);
    newerColumn->addSpacing(20);
    _newDesc = centredLabel(13, Theme::secondaryText());
    // The description is data from the version record, so any markup in it is shown as plain
    // characters.
    _newDesc->setTextFormat(Qt::PlainText);
    newerColumn->addWidget(_newDesc);
    newerColumn->addSpacing(40);
    _updateButton = button(QStringLiteral(" 立即更新"), true);
    newerColumn->addWidget(_updateButton);
    connect(_updateButton, &QPushButton::clicked, this, &VersionDialog::_update);
    // Added first, so this form has index 0. showsUpdate and _rebuild rely on that order.
    _forms->addWidget(newer);

    // The running version is the latest known.
    auto *current = new QWidget;
    auto *currentColumn = new QVBoxLayout(current);
    currentColumn->setContentsMargins(0, 0, 0, 0);
    currentColumn->setSpacing(0);
    currentColumn->addWidget(new AppLogo(77, 19), 0, Qt::AlignHCenter);
    currentColumn->addSpacing(20);
    currentColumn->addWidget(centredLabel(16, Theme::text(), true, QStringLiteral("Vantrel")));
    currentColumn->addSpacing(10);
    _runningName = centredLabel(13, Theme::secondaryText());
    currentColumn->addWidget(_runningName);
    currentColumn->addSpacing(40);
    currentColumn->addWidget(centredLabel(13, Theme::secondaryText(), false, QStringLiteral("更新版本，立即体验新功能")));
    currentColumn->addSpacing(15);
    _checkButton = button(QStringLiteral("检查更新"), false);
    currentColumn->addWidget(_checkButton);
    connect(_checkButton, &QPushButton::clicked, this, &VersionDialog::_check);
    _forms->addWidget(current);

    // Only a controller that exists now is followed. Without one, the dialog stays on the form
    // _rebuild picks below.
    if (HomeController *home = HomeController::find())
        connect(home, &HomeController::changed, this, &VersionDialog::_rebuild);
    _rebuild();
}

VersionDialog::~VersionDialog() = default;

bool VersionDialog::showsUpdate() const { return _forms->currentIndex() == 0; }

// Takes the name, description and address from the controller afresh on each call, so it can run
// at any time after the forms are made. latest is read only when hasNewerVersion is true, so that
// answer must imply that version() holds a value.
void VersionDialog::_rebuild()
{
    const HomeController *home = HomeController::find();
    const std::optional<Version> latest = home ? home->version() : std::nullopt;
    _runningName->setText(QStringLiteral("当前版本v") + VersionCheck::runningName(KeyValueStore::shared()));
    if (home && home->hasNewerVersion()) {
        _newName->setText(QStringLiteral("Vantrel v") + latest->versionName);
        _newDesc->setText(latest->desc);
        _downUrl = latest->downUrl;
        _forms->setCurrentIndex(0);
    } else {
        // Clears the address along with the form, so one from an earlier newer version does not
        // linger.
        _downUrl.clear();
        _forms->setCurrentIndex(1);
    }
    // Each form keeps its own height.
    for (int i = 0; i < _forms->count(); ++i)
        _forms->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                         i == _forms->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // A stack normally asks for the height of its tallest page. The hidden form's height is set to
    // Ignored above, so it no longer counts and the stack can shrink to the form on show.
    _forms->adjustSize();
    updateGeometry();
}

void VersionDialog::_update()
{
    // The address is copied before close, since the dialog may not outlast it. openDownload is
    // static and needs nothing from the dialog.
    const QString address = _downUrl;
    close();
    VersionCheck::openDownload(address);
}

void VersionDialog::_check()
{
    // The pointer is guarded because closing can run other code: if the controller goes meanwhile,
    // the check is skipped. After close, no member of the dialog is used.
    QPointer<HomeController> home = HomeController::find();
    close();
    if (home)
        home->checkVersion(false);
}

} // namespace vantrel
