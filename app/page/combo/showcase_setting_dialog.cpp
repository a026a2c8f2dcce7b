/*
 * Builds the form in which the presets for new portfolios or packages are edited, and saves them.
 * The controller's values are the one state: controls write into them, and _build makes the whole
 * form anew from them when the controller signals a change or a choice shows or hides a row. A
 * choice that rebuilds the form does so through the event queue, after its own handler has
 * returned. Saving hands over to the controller, and the dialog closes once that has ended well.
 */
#include "page/combo/showcase_setting_dialog.h"

#include "widget/read_failed_view.h"

#include "constants/my_strings.h"
#include "controller/combo/showcase_setting_controller.h"
#include "controller/home/home_controller.h"
#include "model/photog.h"
#include "page/auth/auth_page.h"
#include "page/combo/combo_dialogs.h"
#include "page/combo/showcase_form.h"
#include "page/combo/showcase_mark_preview.h"
#include "widget/toggle_switch.h"
#include "platform/overlay_host.h"
#include "widget/common_dialog.h"
#include "widget/done_bar.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The form is placed in a frame that carries the title, and it is the frame that is shown. That is
// why the code that closes the dialog passes on the form's parent.
DialogHandle presetShow(QWidget *context, bool portfolio)
{
    CommonDialogOptions frame;
    frame.title = portfolio ? QStringLiteral("作品预设") : QStringLiteral("套系预设");
    frame.maxWidth = 600;
    frame.maxHeight = portfolio ? 700 : 600;
    return ViewUtil::showMyDialog(context, new CommonDialog(new ShowcaseSettingDialog(portfolio), frame));
}

} // namespace

DialogHandle ShowcaseSettingDialog::openCombo(QWidget *context)
{
    return presetShow(context, false);
}

DialogHandle ShowcaseSettingDialog::openPortfolio(QWidget *context)
{
    return presetShow(context, true);
}

ShowcaseSettingDialog::ShowcaseSettingDialog(bool portfolio, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("showcaseSettingDialog"));
    setFixedSize(600, portfolio ? 440 + 64 : 460 + 64);
    // One of the two leases is filled and held as a member, so the controller stays leased as long
    // as the dialog lives. _controller is the common view of it, and the rest of the class works
    // through that.
    if (portfolio) {
        _portLease = Registry::shared().leaseNew<GlobalPortSettingController>();
        _controller = _portLease.get();
    } else {
        _comboLease = Registry::shared().leaseNew<GlobalComboSettingController>();
        _controller = _comboLease.get();
    }
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    // The first build does not wait for a signal: it shows the form at once if the preset is
    // loaded, and otherwise the empty area or the failed read.
    connect(_controller, &ShowcaseSettingController::changed, this, &ShowcaseSettingDialog::_build);
    _build();
}

ShowcaseSettingDialog::~ShowcaseSettingDialog() = default;

// Replaces the whole form instead of changing single rows, so whatever is to survive has to be in
// the controller's values. It ends in one of three states: still loading, read failed, or the full
// form.
void ShowcaseSettingDialog::_build()
{
    // The old form goes later: the switch that asked for this may be in it.
    if (_content) {
        // deleteLater takes effect when control is back in the event loop; hidden first, the old
        // form does not share the column with the new one until then.
        _content->hide();
        _content->deleteLater();
    }
    _content = new QWidget;
    _column->addWidget(_content);
    // Until the preset has loaded: the empty area alone; a failed read says
    // so, with the way to read again.
    if (!_controller->isLoaded()) {
        if (!_controller->readStatus().ok()) {
            auto *failed = new ReadFailedView([c = QPointer<ShowcaseSettingController>(_controller)] {
                if (c)
                    c->initSetting();
            });
            failed->setObjectName(QStringLiteral("presetReadFailed"));
            failed->setStatus(_controller->readStatus());
            (new QVBoxLayout(_content))->addWidget(failed);
        }
        return;
    }
    const bool portfolio = _controller->kind() == ShowcaseSettingController::Kind::portfolio;
    auto *outer = new QVBoxLayout(_content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(Theme::transparentScrollStyle());
    outer->addWidget(scroll, 1);
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("presetForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(14);
    scroll->setWidget(form);

    _addMarkSection(column, portfolio);

    if (portfolio)
        _addPrivacySection(column);
    else
        _addPaymentSection(column);
    column->addStretch(1);

    _addFooter(outer, portfolio);
}

// Heading with its switch and, while the mark is on, the block of controls with the sample. The
// switch just passes the request to the controller. The closures for type and opacity hold a
// guarded pointer to the controller, as they may be called when it has gone.
void ShowcaseSettingDialog::_addMarkSection(QVBoxLayout *column, bool portfolio)
{
    ShowcaseSettingController::Values &v = _controller->values();
    auto *toggle = new ToggleSwitch;
    toggle->setObjectName(QStringLiteral("presetMarkSwitch"));
    toggle->setOn(_controller->markCheck());
    connect(toggle, &ToggleSwitch::requested, this, [this](bool on) { _controller->changeMarkCheck(on); });
    QWidget *heading = hbox({Theme::label(portfolio ? QStringLiteral("水印预设") : QStringLiteral("水印设置"), 16,
                                         Theme::text(), true),
                             toggle});
    if (portfolio)
        static_cast<QHBoxLayout *>(heading->layout())
            ->insertWidget(2, Theme::label(QStringLiteral("水印预设仅对之后创建的新作品有效，不影响已有作品"), 12,
                                          Theme::disabledText()));
    column->addWidget(heading);
    if (_controller->markCheck()) {
        QPointer<ShowcaseSettingController> c = _controller;
        // The sample reads the values when it paints, so a new type or opacity shows without
        // building the form again. With no loaded preset it gets a mark without file and address
        // and paints the ground alone.
        auto *preview = new ShowcaseMarkPreview([c] {
            if (!c || !c->isLoaded())
                return ShowcaseMarkPreview::Mark{};
            const auto &values = *c->loaded();
            // Any type but 1 previews tiled.
            return ShowcaseMarkPreview::Mark{c->markFile(), values.watermark.value_or(MyStrings::defaultWatermark()),
                                             values.watermarkType.value_or(0), values.watermarkOpacity};
        });
        preview->setObjectName(QStringLiteral("presetMarkPreview"));
        MarkBlockSetup setup;
        setup.preview = preview;
        // A preset without a type becomes 0, which ticks neither layout, and the sample then shows
        // tiles.
        setup.type = v.watermarkType.value_or(0);
        setup.opacity = v.watermarkOpacity;
        setup.setType = [c](qint64 type) {
            if (c)
                c->values().watermarkType = type;
        };
        setup.setOpacity = [c](qint64 opacity) {
            if (c)
                c->values().watermarkOpacity = opacity;
        };
        setup.custom = [this] {
            QPointer<ShowcaseSettingDialog> self = this;
            chooseMarkFile(this, [self](const QString &file) {
                if (!self)
                    return;
                // Whole thousands of bytes: 199,999 gives 199 and passes, 200,000 gives 200 and is
                // refused. The check comes before the upload, so a file that is too large is not
                // sent.
                if (QFileInfo(file).size() / 1000 >= 200) {
                    ViewUtil::showInfoBar(self, QStringLiteral("水印大小不能超过200K"));
                    return;
                }
                self->_controller->uploadWatermark(file);
            });
        };
        column->addWidget(markBlock(setup));
    }
}

// The stored choice counts from 1 and the radios from 0, hence the -1 here and the +1 on the way
// back: a stored 2 ticks the second radio, a stored 0 becomes -1 and ticks none.
void ShowcaseSettingDialog::_addPrivacySection(QVBoxLayout *column)
{
    ShowcaseSettingController::Values &v = _controller->values();
    column->addWidget(Theme::label(QStringLiteral("隐私设置"), 16, Theme::text(), true));
    column->addWidget(hbox({Theme::label(QStringLiteral("非公开作品："), 14, Theme::secondaryText()),
                            radios({QStringLiteral("隐藏"), QStringLiteral("展示，但访问需要密码")},
                                   int(v.hiddenDisplay) - 1, [this](int chosen) {
                                       _controller->values().hiddenDisplay = chosen + 1;
                                       // Queued, because a rebuild at once would replace the
                                       // radios while their own click is still being handled.
                                       QMetaObject::invokeMethod(this, &ShowcaseSettingDialog::_build,
                                                                 Qt::QueuedConnection);
                                   })}));
    // The password row exists for choice 2 alone. The text stays in the values when the other
    // radio is taken, so it is back when the choice returns to 2.
    if (v.hiddenDisplay == 2) {
        auto *password = new QLineEdit(v.hiddenPassword);
        password->setObjectName(QStringLiteral("presetPassword"));
        password->setMaxLength(20);
        password->setPlaceholderText(QStringLiteral("输入非公开作品的访问密码"));
        password->setFixedSize(260, 32);
        password->setStyleSheet(settingsBoxStyle());
        // Written on each change without a rebuild; a new form would take the cursor out of the
        // box while typing.
        connect(password, &QLineEdit::textChanged, this,
                [this](const QString &text) { _controller->values().hiddenPassword = text; });
        column->addWidget(hbox({Theme::label(QStringLiteral("访问密码："), 14, Theme::secondaryText()), password}));
    }
}

// Uses the same shift by one as the privacy radios, but a click goes through choosePayment, which
// may turn the choice down.
void ShowcaseSettingDialog::_addPaymentSection(QVBoxLayout *column)
{
    ShowcaseSettingController::Values &v = _controller->values();
    column->addWidget(Theme::label(QStringLiteral("支付设置"), 16, Theme::text(), true));
    column->addWidget(hbox({Theme::label(QStringLiteral("预约是否需要支付："), 14, Theme::secondaryText()),
                            radios({QStringLiteral("不需要"), QStringLiteral("需支付定金"), QStringLiteral("需支付全款")},
                                   int(v.needPay) - 1, [this](int chosen) { choosePayment(chosen + 1); })}));
    if (v.needPay == 2) {
        auto *rates = new QComboBox;
        rates->setObjectName(QStringLiteral("presetPayRate"));
        const QList<int> values{1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90};
        for (int rate : values)
            rates->addItem(QString::number(rate), rate);
        // An unset rate counts as 10 and selects index 2. A rate that is not in the list, such as
        // 15, gives -1 and so falls to index 0, the entry 1.
        rates->setCurrentIndex(std::max(0, int(values.indexOf(int(v.payRate.value_or(10))))));
        // activated comes from a choice by the user and not from setCurrentIndex, so building the
        // form writes nothing back.
        connect(rates, &QComboBox::activated, this,
                [this, rates](int) { _controller->values().payRate = rates->currentData().toLongLong(); });
        column->addWidget(hbox({Theme::label(QStringLiteral("支付定金的比例："), 14, Theme::secondaryText()), rates,
                                Theme::label(QStringLiteral("%"), 14, Theme::text()),
                                Theme::label(QStringLiteral("*最低不会少于0.1元"), 12, Theme::disabledText())}));
    }
}

// Goes into the outer layout below the scroll area, so the save button stays in view however long
// the form is.
void ShowcaseSettingDialog::_addFooter(QVBoxLayout *outer, bool portfolio)
{
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(24, 8, 24, 16);
    if (!portfolio)
        footer->addWidget(Theme::label(QStringLiteral("*预设仅对之后创建的新套系有效，不影响已有套系"), 12,
                                      Theme::disabledText()));
    footer->addStretch(1);
    QPushButton *save = TextEntryPanel::actionButton(QStringLiteral("保存"), true);
    save->setObjectName(QStringLiteral("presetSave"));
    connect(save, &QPushButton::clicked, this, &ShowcaseSettingDialog::save);
    footer->addWidget(save);
    outer->addLayout(footer);
}

// Choice 1, no payment, is taken without a condition. The others need a merchant number in the
// photographer's wallet; without it the values stay as they are and a question offers the way to
// the verification.
void ShowcaseSettingDialog::choosePayment(int needPay)
{
    if (needPay == 1) {
        _controller->values().needPay = 1;
        QMetaObject::invokeMethod(this, &ShowcaseSettingDialog::_build, Qt::QueuedConnection);
        return;
    }
    // No home controller, no loaded photographer and a missing or empty number all count as not
    // verified; the order of the tests keeps the later ones from reading through a null.
    HomeController *home = HomeController::find();
    const bool verified = home && home->photog() && home->photog()->wallet.subMchid
                          && !home->photog()->wallet.subMchid->isEmpty();
    if (verified) {
        _controller->values().needPay = needPay;
        QMetaObject::invokeMethod(this, &ShowcaseSettingDialog::_build, Qt::QueuedConnection);
        return;
    }
    // The radios show the stored choice until the studio is verified.
    QMetaObject::invokeMethod(this, &ShowcaseSettingDialog::_build, Qt::QueuedConnection);
    QPointer<ShowcaseSettingDialog> self = this;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("需完成商户认证后才能开启预约支付。");
    options.confirmText = QStringLiteral("去认证");
    options.cancelText = QStringLiteral("算了");
    // The preset dialog is closed before the verification page opens. If it has gone already, the
    // page still opens.
    options.callback = [self] {
        if (self)
            if (OverlayHost *host = OverlayHost::of(self))
                host->closeDialog(self->parentWidget() ? self->parentWidget() : self.data(), QVariant());
        AuthPage::open();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("温馨提示"), std::move(options));
}

void ShowcaseSettingDialog::save()
{
    // The save waits behind the shared wait; the dialog closes once the
    // backend holds the preset and stays as typed otherwise.
    QPointer<ShowcaseSettingDialog> self = this;
    // The answer may come when the dialog has been closed by hand, so the guarded pointer is
    // checked before anything else.
    _controller->save([self](WriteEnding ending) {
        if (!self)
            return;
        // tell() shows the outcome and its result decides: false keeps the dialog open with the
        // typed values, which still stand in the controller for another try.
        if (!DoneBar::tell(ending, {}, QStringLiteral("已保存")))
            return;
        if (OverlayHost *host = OverlayHost::of(self))
            host->closeDialog(self->parentWidget() ? self->parentWidget() : self.data(), QVariant());
    });
}

} // namespace vantrel
