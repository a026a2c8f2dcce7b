/*
 * Builds the settings dialog as a tab bar above a stack of four pages, with the bar's current
 * index driving the stack's. The public constructor makes the body widget and delegates to the
 * private one, which hands it to CommonDialog and then fills it. Tab titles and pages are matched
 * by position alone, so both lists must keep the same order.
 */
#include "page/setting/setting_dialog.h"

#include "widget/theme.h"
#include "page/setting/message_setting.h"
#include "page/setting/pre_setting.h"
#include "page/setting/upload_setting.h"
#include "page/setting/version_setting.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace vantrel {

namespace {

CommonDialogOptions settingDialogOptions()
{
    CommonDialogOptions options;
    options.maxWidth = 640;
    options.maxHeight = 700;
    options.title = QStringLiteral("设置");
    options.backgroundColor = QColor::fromRgba(0xFF272729);
    return options;
}

} // namespace

// Delegating gives the new body a name, needed both by the base class initialiser and by the
// layout code after it. The last argument is an unused null pointer that only selects the private
// constructor.
SettingDialog::SettingDialog(QWidget *parent) : SettingDialog(new QWidget, parent, nullptr) {}

SettingDialog::SettingDialog(QWidget *body, QWidget *parent, const Body *)
    : CommonDialog(body, settingDialogOptions(), parent)
{
    body->setFixedSize(640, 420);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    _tabs = new QTabBar;
    _tabs->setDrawBase(false);
    _tabs->setExpanding(false);
    _tabs->setFocusPolicy(Qt::NoFocus);
    QFont font = Theme::font(13);
    font.setFamilies({QStringLiteral("ostrand"), Theme::fontFamily()});
    _tabs->setFont(font);
    // Unselected tabs carry a transparent border as thick as the selected one's, so titles do not
    // shift when the selection changes.
    _tabs->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; color: %1; border: none;"
                                        " border-bottom: 2px solid transparent; padding: 8px 4px; margin: 0 14px; }"
                                        "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }"
                                        "QTabBar::tab:hover:!selected { color: %3; }")
                             .arg(Theme::css(Theme::faintText()), Theme::css(Theme::text()),
                                  Theme::css(Theme::whiteAt(0.78))));
    for (const QString &title : {QStringLiteral("预设设置"), QStringLiteral("上传设置"), QStringLiteral("消息设置"),
                                 QStringLiteral("检查更新")})
        _tabs->addTab(title);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(12, 0, 12, 0);
    tabRow->addWidget(_tabs);
    tabRow->addStretch(1);
    column->addLayout(tabRow);
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.08)));
    column->addWidget(rule);

    _views = new QStackedWidget;
    _pre = new PreSetting;
    _upload = new UploadSetting;
    _message = new MessageSetting;
    _version = new VersionSetting;
    for (QWidget *view : {static_cast<QWidget *>(_pre), static_cast<QWidget *>(_upload),
                          static_cast<QWidget *>(_message), static_cast<QWidget *>(_version)})
        _views->addWidget(view);
    column->addWidget(_views, 1);

    // Connected once both sides are filled; by then each already stands at index 0.
    connect(_tabs, &QTabBar::currentChanged, _views, &QStackedWidget::setCurrentIndex);
}

SettingDialog::~SettingDialog() = default;

// Goes through the tab bar so that header and page change together. The bar ignores an index it
// does not have.
void SettingDialog::showTab(int index) { _tabs->setCurrentIndex(index); }

int SettingDialog::currentTab() const { return _views->currentIndex(); }

} // namespace vantrel
