/*
 * Builds the settings form of a combo as four cards (basics, specs, service, settings) and ties
 * its inputs to the ComboForm held by the controller. Inputs take their starting values from the
 * form while a card is built; later user edits write back to it and call markEdited(). The card
 * builders also leave behind the widget pointers that _syncVisibility() shows or hides, so it has
 * to run after them. A change that the existing widgets can't follow, such as the watermark switch
 * or a refused payment choice, is shown by running _build() again.
 */
#include "page/combo/combo_settings_view.h"

#include "page/auth/auth_page.h"
#include "page/combo/combo_dialogs.h"
#include "constants/my_strings.h"
#include "controller/combo/combo_detail_controller.h"
#include "controller/home/home_controller.h"
#include "platform/event_bus.h"
#include "page/combo/combo_mul_spec_view.h"
#include "page/combo/showcase_mark_preview.h"
#include "page/combo/showcase_form.h"
#include "widget/toggle_switch.h"
#include "page/project/project_cover_cache.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "utils/common_util.h"
#include "widget/flow_layout.h"
#include "widget/flyout/flyout.h"
#include "widget/theme.h"
#include "widget/dropped_chars.h"
#include "widget/typing_limit.h"
#include "widget/view_util.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

ComboSettingsView::ComboSettingsView(qint64 comboId, QWidget *parent)
    : ShowcaseSettingsView({QStringLiteral("combo"), QStringLiteral("套系"), Events::comboExpandChanged},
                           _editorOf<ComboDetailController>(comboId), parent)
{
    // The base is complete by now, so a virtual call made from here reaches this class's versions;
    // during the base constructor it would not.
    _followEditor();
}

void ComboSettingsView::_editorChanged()
{
    // The preview holds no copy of the mark: its callback reads the controller when asked, so a
    // repaint is enough to bring it up to date.
    if (_markPreview)
        _markPreview->update();
}

ComboSettingsView::~ComboSettingsView() = default;

ComboDetailController *ComboSettingsView::controller() const
{
    // The cast is unchecked and relies on the constructor having passed
    // _editorOf<ComboDetailController>. A null editor stays null through it, so callers can test
    // the result.
    return static_cast<ComboDetailController *>(editor());
}

// A line edit for an amount, with the currency sign laid over it as a child label. The caller sets
// the text, connects the signals and stores the text as typed; nothing is turned into a number
// here.
QLineEdit *ComboSettingsView::moneyBox(const QString &placeholder, int width, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setPlaceholderText(placeholder);
    box->setFixedWidth(width);
    box->setFixedHeight(32);
    // One point at most and two decimals, as typed.
    static const QRegularExpression money(QStringLiteral("^\\d*(\\.\\d{0,2})?$"));
    // The pattern fits half-typed amounts too: an empty box, "12." and ".5" match, while "12.345"
    // and "1.2.3" don't. It is static, so the expression is built once and shared by the boxes.
    TypingLimit::apply(box, money, 10);
    auto *prefix = new QLabel(QStringLiteral("￥"), box);
    // Style sheets cascade from the box to its children, so the label clears background and border
    // for itself; otherwise it could take on the look of the box.
    prefix->setStyleSheet(Theme::textStyle(Theme::whiteAt(0.59)) + QStringLiteral(" background: transparent; border: none;"));
    prefix->setGeometry(8, 0, 14, 32);
    // The sign covers x from 8 to 22, and this left margin moves the typed text clear of it.
    // Change the two together.
    box->setTextMargins(14, 0, 0, 0);
    box->setStyleSheet(settingsBoxStyle());
    return box;
}

// A line edit for a whole number, as a bare QLineEdit: the caller adds the unit and the check for
// an empty box.
QLineEdit *ComboSettingsView::countBox(const QString &placeholder, int width, int digits, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setPlaceholderText(placeholder);
    box->setFixedWidth(width);
    box->setFixedHeight(32);
    // A longer count the package holds is shown whole; typing stays within the limit.
    TypingLimit::apply(box, TypingLimit::digits(), digits);
    box->setStyleSheet(settingsBoxStyle());
    return box;
}

// Makes the whole form from the controller's current values and can run again at a later time.
// Each run creates new widgets and points the members at them, so a widget pointer taken before a
// call must not be used after it.
void ComboSettingsView::_build()
{
    if (!controller())
        return;
    // A braced list is evaluated from left to right, so the cards are built in the order shown.
    // They must exist before the sync calls below, which work on what they created.
    _form = _formOf(QStringLiteral("comboSettingsForm"), 40, {_basicCard(), _specCard(), _serviceCard(), _settingCard()});
    _syncTags();
    _syncCats();
    _syncVisibility();
    // A new child widget is stacked above its older siblings, so the tab has to be raised again
    // after each build.
    _tab->raise();
}

QWidget *ComboSettingsView::_basicCard()
{
    ComboDetailController *c = controller();
    // This reference serves the starting values only. The handlers call c->form() anew, because
    // they run long after this method has returned.
    ComboForm &f = c->form();
    auto *card = new SettingsCard(QStringLiteral("基本信息"));

    auto *name = new QLineEdit(f.title);
    name->setObjectName(QStringLiteral("comboNameBox"));
    name->setPlaceholderText(QStringLiteral("输入套系名称"));
    name->setMaxLength(20);
    DroppedChars::apply(name, MyStrings::namePattern());
    name->setFixedSize(300, 32);
    name->setStyleSheet(settingsBoxStyle());
    // The check counts a name of spaces alone as empty, in line with the trimmed title that the
    // handler stores.
    card->row(QStringLiteral("套系名称"), checkedBox(name, QStringLiteral("输入套系名称"),
                                                  [name] { return name->text().trimmed().isEmpty(); },
                                                  [this, name, c](const std::function<void()> &check) {
                                                      connect(name, &QLineEdit::textEdited, this,
                                                              [name, c, check](QString text) {
                                                                  // The handler takes its text by value because it
                                                                  // strips characters from it. setText() doesn't emit
                                                                  // textEdited, so writing the stripped text back
                                                                  // doesn't run the handler again; it is done only on
                                                                  // a difference because it also moves the cursor to
                                                                  // the end.
                                                                  const QString typed = text;
                                                                  text.remove(MyStrings::namePattern());
                                                                  if (text != typed)
                                                                      name->setText(text);
                                                                  // Only the stored title is trimmed. With " ab "
                                                                  // typed, the form gets "ab" while the box keeps its
                                                                  // spaces, so that a space between two words can
                                                                  // still be typed.
                                                                  c->form().title = text.trimmed();
                                                                  c->markEdited();
                                                                  check();
                                                              });
                                                  }));

    card->row(QStringLiteral("套系分类"), _makeCatButton());

    auto *tagRow = new QWidget;
    auto *tags = new FlowLayout(16, 8, tagRow);
    tags->setContentsMargins(0, 0, 0, 0);
    tagRow->setMinimumWidth(300);
    card->row(QStringLiteral("二级分类"), tagRow);
    // The row is still empty here; _build() calls _syncTags() once the cards exist.
    _setTagRow(tagRow, tags);

    QLineEdit *price = moneyBox(QStringLiteral("输入默认展示价格"), 300);
    price->setObjectName(QStringLiteral("comboPriceBox"));
    price->setText(f.priceText);
    auto *discuss = new QCheckBox(QStringLiteral("价格面议"));
    discuss->setChecked(f.priceDiscuss == 1);
    // The tick and the price are stored apart: switching it leaves the price text as it was. When
    // loading, a value other than 1 counts as not ticked.
    connect(discuss, &QCheckBox::toggled, this, [c](bool on) {
        c->form().priceDiscuss = on ? 1 : 0;
        c->markEdited();
    });
    QWidget *priceBox = checkedBox(price, QStringLiteral("输入默认展示价格"),
                                   [price] { return price->text().trimmed().isEmpty(); },
                                   [this, price, c](const std::function<void()> &check) {
                                       connect(price, &QLineEdit::textEdited, this, [c, check](const QString &text) {
                                           c->form().priceText = text;
                                           c->markEdited();
                                           check();
                                       });
                                   });
    card->row(QStringLiteral("价格"), hbox({priceBox, discuss}));

    auto *shelf = new ToggleSwitch;
    shelf->setOn(f.status == 1);
    QLabel *shelfText = Theme::label(f.status == 1 ? QStringLiteral("已上架") : QStringLiteral("已下架"), 14,
                                      f.status == 1 ? Theme::accent() : Theme::alert());
    // The handler moves the switch itself through setOn(), then stores 1 or 0. Label text and
    // colour are chosen here and once more at the build above, so a change to one belongs in the
    // other too.
    connect(shelf, &ToggleSwitch::requested, this, [c, shelf, shelfText](bool on) {
        shelf->setOn(on);
        c->form().status = on ? 1 : 0;
        shelfText->setText(on ? QStringLiteral("已上架") : QStringLiteral("已下架"));
        Theme::styleLabel(shelfText, 14, on ? Theme::accent() : Theme::alert());
        c->markEdited();
    });
    card->row(QStringLiteral("上架"), hbox({shelf, shelfText}));
    return card;
}

QWidget *ComboSettingsView::_specCard()
{
    ComboDetailController *c = controller();
    ComboForm &f = c->form();
    auto *card = new SettingsCard(QStringLiteral("规格信息"));
    // The radio index is stored as it is: 0 for a single spec, 1 for several. Both variants are
    // built below whatever the choice, and _syncVisibility() shows one of them, so switching back
    // and forth doesn't lose what was typed.
    card->row(QStringLiteral("规格类型"), radios({QStringLiteral("单规格"), QStringLiteral("多规格")}, int(f.isMultiple),
                                             [this, c](int chosen) {
                                                 c->form().isMultiple = chosen;
                                                 c->markEdited();
                                                 _syncVisibility();
                                             }));

    _single = new QWidget;
    auto *single = new SettingsCard(QString());
    // The inner card is there for its label and input rows; without its own style sheet they sit
    // in the outer card as part of it.
    single->setStyleSheet(QString());
    auto *singleColumn = new QVBoxLayout(_single);
    singleColumn->setContentsMargins(0, 0, 0, 0);
    singleColumn->addWidget(single);

    auto *duration = new QLineEdit(f.duration);
    duration->setObjectName(QStringLiteral("comboDurationBox"));
    duration->setPlaceholderText(QStringLiteral("输入拍摄时长"));
    duration->setMaxLength(10);
    duration->setFixedSize(300, 32);
    duration->setStyleSheet(settingsBoxStyle());
    single->row(QStringLiteral("拍摄时长"),
                checkedBox(duration, QStringLiteral("输入拍摄时长"), [duration] { return duration->text().trimmed().isEmpty(); },
                           [this, duration, c](const std::function<void()> &check) {
                               connect(duration, &QLineEdit::textEdited, this, [c, check](const QString &text) {
                                   c->form().duration = text;
                                   c->markEdited();
                                   check();
                               });
                           }));
    // One row for a count kept as text, with the ComboForm member to use given as a pointer to
    // member. This lambda may capture by reference since it is called only within this method; the
    // handlers inside outlive it and therefore copy box, c and field.
    const auto countRow = [&](const QString &label, const QString &placeholder, int width, QString ComboForm::*field,
                              QWidget *beside) {
        QLineEdit *box = countBox(placeholder, width, 4);
        box->setText(f.*field);
        auto *suffix = Theme::label(QStringLiteral("张"), 14, Theme::secondaryText());
        QWidget *checked = checkedBox(box, placeholder, [box] { return box->text().trimmed().isEmpty(); },
                                      [this, box, c, field](const std::function<void()> &check) {
                                          connect(box, &QLineEdit::textEdited, this, [c, check, field](const QString &t) {
                                              c->form().*field = t;
                                              c->markEdited();
                                              check();
                                          });
                                      });
        single->row(label, beside ? hbox({checked, suffix, beside}) : hbox({checked, suffix}));
    };
    auto *free = new QCheckBox(QStringLiteral("底片全送"));
    // Any positive value shows as ticked, but the box writes back only 1 or 0.
    free->setChecked(f.draftFree > 0);
    connect(free, &QCheckBox::toggled, this, [c](bool on) {
        c->form().draftFree = on ? 1 : 0;
        c->markEdited();
    });
    countRow(QStringLiteral("底片数量"), QStringLiteral("输入底片数量"), 178, &ComboForm::draftText, free);
    countRow(QStringLiteral("精修数量"), QStringLiteral("输入精修数量"), 300, &ComboForm::finalText, nullptr);

    QLineEdit *outfits = countBox(QStringLiteral("套数"), 100, 4);
    outfits->setText(f.clothingNum ? QString::number(*f.clothingNum) : QString());
    _clothingBox = hbox({outfits, Theme::label(QStringLiteral("套"), 14, Theme::secondaryText())});
    QWidget *clothing = radios({QStringLiteral("不提供"), QStringLiteral("提供")}, int(f.isOfferClothing),
                               [this, c](int chosen) {
                                   c->form().isOfferClothing = chosen;
                                   c->markEdited();
                                   _syncVisibility();
                               });
    // Keeps the number and the choice beside it in step. "12" is stored as 12, and an emptied box
    // fails to parse and stores no number. A lone "0" switches the choice to not offered, after
    // which _syncVisibility() hides the number box.
    connect(outfits, &QLineEdit::textEdited, this, [this, c, clothing](const QString &text) {
        if (text == QLatin1String("0")) {
            // No outfits is no clothing: the choice goes back to "不提供".
            c->form().isOfferClothing = 0;
            c->form().clothingNum.reset();
            // findChild() gives the first radio found among the children, so this depends on "不提供"
            // coming first in the radios() list above.
            if (auto *first = clothing->findChild<QRadioButton *>())
                first->setChecked(true);
        } else {
            bool ok = false;
            const qint64 n = text.toLongLong(&ok);
            c->form().clothingNum = ok ? std::optional<qint64>(n) : std::nullopt;
        }
        c->markEdited();
        _syncVisibility();
    });
    single->row(QStringLiteral("服装"), hbox({clothing, _clothingBox}));
    // The same two-way choice for a different member: index 0 or 1 is stored unchanged. No other
    // widget depends on it, so there is no visibility to sync.
    const auto offer = [&](const QString &label, qint64 ComboForm::*field) {
        single->row(label, radios({QStringLiteral("不提供"), QStringLiteral("提供")}, int(f.*field), [c, field](int chosen) {
                        c->form().*field = chosen;
                        c->markEdited();
                    }));
    };
    offer(QStringLiteral("化妆"), &ComboForm::isOfferMake);
    offer(QStringLiteral("相册"), &ComboForm::isOfferAlbum);
    card->full(_single);

    _mulSpec = new ComboMulSpecView(c);
    card->full(_mulSpec);
    return card;
}

QWidget *ComboSettingsView::_serviceCard()
{
    ComboDetailController *c = controller();
    ComboForm &f = c->form();
    auto *card = new SettingsCard(QStringLiteral("服务信息"));
    auto *address = new QLineEdit(f.address);
    address->setPlaceholderText(QStringLiteral("输入拍摄地点（可选）"));
    address->setMaxLength(50);
    address->setFixedSize(300, 32);
    address->setStyleSheet(settingsBoxStyle());
    connect(address, &QLineEdit::textEdited, this, [c](const QString &text) {
        c->form().address = text;
        c->markEdited();
    });
    card->row(QStringLiteral("拍摄地点"), address);
    // A text area of limited length. The height grows with the line count: 4 lines give 4 * 22 +
    // 14 = 102 pixels, 3 lines give 80.
    const auto area = [&](const QString &label, const QString &placeholder, int max, int lines, QString ComboForm::*field) {
        auto *box = new QPlainTextEdit(f.*field);
        box->setPlaceholderText(placeholder);
        box->setFixedWidth(300);
        box->setFixedHeight(lines * 22 + 14);
        box->setStyleSheet(settingsBoxStyle());
        // QPlainTextEdit has no maximum length of its own, so the limit is applied after the
        // change. With a limit of 800, pasting to a length of 805 keeps the first 800 and drops
        // the last 5, wherever the cursor was.
        connect(box, &QPlainTextEdit::textChanged, this, [box, c, field, max] {
            QString text = box->toPlainText();
            if (text.size() > max) {
                text.truncate(max);
                // setPlainText() would emit textChanged and enter this handler again. It also puts
                // the cursor at the start, hence the move to the end, which lets typing go on.
                const QSignalBlocker quiet(box);
                box->setPlainText(text);
                box->moveCursor(QTextCursor::End);
            }
            // textChanged can come without a new text, for instance when typing past the limit was
            // cut back to what is stored. Such a change must not mark the combo as edited.
            if (c->form().*field == text)
                return;
            c->form().*field = text;
            c->markEdited();
        });
        card->row(label, box);
    };
    area(QStringLiteral("详细介绍"), QStringLiteral("输入详细介绍（可选）"), 800, 4, &ComboForm::desc);
    area(QStringLiteral("温馨提示"), QStringLiteral("输入温馨提示（可选）"), 300, 3, &ComboForm::tips);
    return card;
}

QWidget *ComboSettingsView::_settingCard()
{
    ComboDetailController *c = controller();
    ComboForm &f = c->form();
    auto *card = new SettingsCard(QStringLiteral("设置"));
    const auto toggle = [&](const QString &label, bool on, std::function<void(bool)> changed) {
        card->row(label, onOffSwitch(on, std::move(changed)));
    };
    toggle(QStringLiteral("对外公开"), f.isPublic == 1, [c](bool on) {
        c->form().isPublic = on ? 1 : 0;
        c->markEdited();
    });
    toggle(QStringLiteral("照片水印"), f.markCheck, [this, c](bool on) {
        ComboForm &form = c->form();
        form.markCheck = on;
        // Switching the mark off drops the chosen file and the watermark and puts type 1 and
        // opacity 30 back, so switching it on again starts from these values.
        if (!on) {
            form.watermarkFile.clear();
            form.watermark.reset();
            form.watermarkType = 1;
            form.watermarkOpacity = 30;
        }
        c->markEdited();
        // The block is built again from the reset values.
        _build();
    });

    // The callback reads the form at the time of the call, so a new type, opacity or file shows on
    // the next repaint. The watermark comes from the controller's combo, not from the form, with
    // the default one used when the combo has none.
    auto *preview = new ShowcaseMarkPreview([c] {
        const ComboForm &form = c->form();
        return ShowcaseMarkPreview::Mark{form.watermarkFile,
                                         c->combo().watermark.value_or(MyStrings::defaultWatermark()),
                                         form.watermarkType, form.watermarkOpacity};
    });
    preview->setObjectName(QStringLiteral("comboWatermarkPreview"));
    _markPreview = preview;
    MarkBlockSetup setup;
    setup.preview = preview;
    setup.type = f.watermarkType;
    setup.opacity = f.watermarkOpacity;
    setup.setType = [c](qint64 type) {
        c->form().watermarkType = type;
        c->markEdited();
    };
    setup.setOpacity = [c](qint64 opacity) {
        c->form().watermarkOpacity = opacity;
        c->markEdited();
    };
    // The setup passes starting values and setters, so the block changes the form through these
    // callbacks. It is kept in _markBlock because _syncVisibility() shows it only while markCheck
    // is set.
    _markBlock = _makeMarkBlock(setup);
    card->full(_markBlock);

    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(Theme::fillStyle(Theme::divider()));
    card->full(divider);
    // needPay counts from 1 and the radios from 0: a stored 2 selects index 1, "支付定金", and
    // choosing index 2 asks for 3. The choice isn't stored here; choosePayment() decides whether
    // it may be.
    card->full(hbox({Theme::label(QStringLiteral("预约是否需要支付："), 14, Theme::secondaryText()),
                     radios({QStringLiteral("不需要"), QStringLiteral("支付定金"), QStringLiteral("支付全款")},
                            int(f.needPay) - 1, [this](int chosen) { choosePayment(chosen + 1); })}));

    // Holds both ways to give a deposit, by rate and by fixed amount. It is visible only for
    // needPay 2, and within it payDeposit picks which of the two inputs is shown.
    _depositRow = new QWidget;
    auto *deposit = new QVBoxLayout(_depositRow);
    deposit->setContentsMargins(0, 0, 0, 0);
    deposit->addWidget(hbox({Theme::label(QStringLiteral("需支付的定金金额："), 14, Theme::secondaryText()),
                             Theme::label(QStringLiteral("（不少于0.1元）"), 12, Theme::disabledText())}));
    auto *rates = new QComboBox;
    rates->setObjectName(QStringLiteral("comboPayRate"));
    const QList<int> rateValues{1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    for (int rate : rateValues)
        rates->addItem(QString::number(rate) + QLatin1Char('%'), rate);
    // No stored rate counts as 10, which is index 2. For a rate outside the list, such as 25,
    // indexOf() gives -1 and the box shows the first entry, but the form keeps 25 until the user
    // picks another.
    rates->setCurrentIndex(std::max(0, int(rateValues.indexOf(int(f.payRate.value_or(10))))));
    // activated comes only from a choice by the user, so selecting the starting entry above
    // doesn't mark the combo as edited.
    connect(rates, &QComboBox::activated, this, [c, rates](int) {
        c->form().payRate = rates->currentData().isValid() ? rates->currentData().toLongLong() : 10;
        c->markEdited();
    });
    _rateBox = rates;
    QLineEdit *fixed = moneyBox(QStringLiteral("定金金额"), 100);
    fixed->setObjectName(QStringLiteral("comboDepositBox"));
    fixed->setText(f.depositText);
    connect(fixed, &QLineEdit::textEdited, this, [c](const QString &text) {
        c->form().depositText = text;
        c->markEdited();
    });
    _depositBox = fixed;
    deposit->addWidget(hbox({radios({QStringLiteral("按比例"), QStringLiteral("按固定金额")}, f.payDeposit ? 1 : 0,
                                    [this, c](int chosen) {
                                        // Only the mode changes here. The rate and the fixed
                                        // amount keep their own values in the form, so going back
                                        // to the other mode finds the earlier entry.
                                        c->form().payDeposit = chosen == 1;
                                        c->markEdited();
                                        _syncVisibility();
                                    }),
                             rates, fixed}));
    card->full(_depositRow);
    return card;
}

// Shows the parts that match the form and hides the rest, without touching any value. It must be
// called after a change to isMultiple, isOfferClothing, markCheck, needPay or payDeposit, unless
// _build() runs, which ends with it.
void ComboSettingsView::_syncVisibility()
{
    ComboDetailController *c = controller();
    if (!c || !_single)
        return;
    const ComboForm &f = c->form();
    _single->setVisible(f.isMultiple == 0);
    _mulSpec->setVisible(f.isMultiple == 1);
    _clothingBox->setVisible(f.isOfferClothing == 1);
    _markBlock->setVisible(f.markCheck);
    _depositRow->setVisible(f.needPay == 2);
    _rateBox->setVisible(!f.payDeposit);
    _depositBox->setVisible(f.payDeposit);
}

// Takes an image as the new watermark: a file that doesn't pass _markFileFits() is dropped before
// the controller is asked to upload it.
void ComboSettingsView::useWatermarkFile(const QString &file)
{
    ComboDetailController *c = controller();
    if (!c)
        return;
    if (!_markFileFits(file))
        return;
    // The view may be gone by the time the upload reports back, so the callback holds a guarded
    // pointer. It ignores the result and repaints either way.
    QPointer<ComboSettingsView> self = this;
    c->uploadWatermark(file, [self](bool) {
        if (self && self->_markPreview)
            self->_markPreview->update();
    });
}

// Stores a payment choice, or refuses it and offers the way to verification. Choice 1, no payment,
// is open to everyone; 2 and 3 need a studio with a merchant id.
void ComboSettingsView::choosePayment(int needPay)
{
    ComboDetailController *c = controller();
    if (!c)
        return;
    if (needPay == 1) {
        c->form().needPay = 1;
        c->markEdited();
        _syncVisibility();
        return;
    }
    HomeController *home = HomeController::find();
    // The order matters: each test guards the next, from the controller to the studio, then the
    // optional id, which is read only if it holds a value. An empty id counts as not verified.
    const bool verified = home && home->photog() && home->photog()->wallet.subMchid
                          && !home->photog()->wallet.subMchid->isEmpty();
    if (verified) {
        c->form().needPay = needPay;
        c->markEdited();
        _syncVisibility();
        return;
    }
    // The radios show the stored choice again until the studio is verified.
    _build();
    // The dialog's callback can run after this view has been destroyed, so it gets a guarded
    // pointer and looks the controller up again instead of keeping the one from above.
    QPointer<ComboSettingsView> self = this;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("需完成商户认证后才能开启预约支付。");
    options.confirmText = QStringLiteral("去认证");
    options.cancelText = QStringLiteral("算了");
    options.callback = [self] {
        if (!self)
            return;
        ComboDetailController *c = self->controller();
        // Captures nothing, so it can be handed on as the second dialog's callback and still work
        // when the view is gone. The current page is popped before the verification page opens, so
        // that page doesn't end up on top of this one.
        const auto leave = [] {
            Router *router = Router::shared();
            if (!router)
                return;
            router->pop();
            AuthPage::open();
        };
        // With no controller, or nothing edited, there is nothing to lose and the page is left at
        // once.
        if (!c || !c->isEdited()) {
            leave();
            return;
        }
        // Leaving drops the edits: ask first.
        ConfirmDialogOptions drop;
        drop.content = QStringLiteral("你修改了套系但尚未保存");
        drop.cancelText = QStringLiteral("再想想");
        drop.confirmText = QStringLiteral("放弃修改");
        drop.callback = leave;
        ViewUtil::showConfirmDialog(self, QStringLiteral("确定离开该页面吗？"), std::move(drop));
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("温馨提示"), std::move(options));
}

} // namespace vantrel
