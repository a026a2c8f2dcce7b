/*
 * A form for creating or editing a photo pack, together with the two dialogs around it. open()
 * shows the form; submit() checks it with refusal() and emits submitted, on which open() stores
 * pack() in a shared slot and closes, and the close callback hands that slot to the caller. Added
 * services live in _services, and the chips are redrawn from it after each change. Prices are
 * typed in yuan and kept in cents.
 */
#include "page/setting/photos_pack_dialog.h"

#include "page/setting/setting_form.h"
#include "utils/common_util.h"
#include "utils/number_text.h"
#include "widget/dropped_chars.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/flow_layout.h"
#include "widget/message_dialog.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

namespace {

// Titles and service names share this test. It looks for the ASCII characters only, so a
// full-width "，" is accepted.
bool packHasSeparator(const QString &text)
{
    return text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('#'));
}

// Without a pattern the box gets the general DroppedChars filter; the number boxes pass a pattern
// that names the characters they accept.
QLineEdit *packBox(const QString &name, const QString &placeholder, int maxLength, const QString &pattern = {})
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    box->setPlaceholderText(placeholder);
    box->setMaxLength(maxLength);
    box->setFont(Theme::font(14));
    box->setFixedHeight(35);
    box->setStyleSheet(TextEntryPanel::boxStyle());
    if (pattern.isEmpty())
        DroppedChars::apply(box);
    else
        DroppedChars::allowOnly(box, QRegularExpression(pattern));
    return box;
}

// A box with a unit before or after it.
QWidget *packUnitBox(QLineEdit *box, const QString &before, const QString &after)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (!before.isEmpty())
        row->addWidget(Theme::label(before, 14, Theme::whiteAt(0.85)));
    row->addWidget(box, 1);
    if (!after.isEmpty())
        row->addWidget(Theme::label(after, 14, Theme::whiteAt(0.85)));
    return holder;
}

// Turns cents back into yuan for a box, so 1999 is formatted from 19.99.
QString packPriceText(qint64 cents)
{
    return CommonUtil::formatPrice(double(cents) / 100);
}

// An empty box gives no value, while text that is no number gives 0. refusal() relies on the
// difference to tell a missing price from one that is not above zero. "12.5" gives 1250.
std::optional<qint64> packCents(const QLineEdit *box)
{
    if (box->text().isEmpty())
        return std::nullopt;
    // Typed yuan to exact cents; a fraction of a cent is dropped, never
    // rounded up ("0.005" is no price).
    return NumberText::parseHundredths(box->text(), NumberText::FractionRule::drop).value_or(0);
}

} // namespace

PhotosPackDialog::PhotosPackDialog(const std::optional<PhotosPack> &pack, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("photosPackForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 20, 28, 20);
    column->setSpacing(14);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    // The counter is shared by addRow and the divider, so the order of the calls below is the
    // order on screen.
    int row = 0;
    const auto addRow = [&](const QString &label, QWidget *control) {
        grid->addWidget(Theme::label(label, 14, Theme::whiteAt(0.85)), row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(control, row++, 1);
    };
    _title = packBox(QStringLiteral("packTitleBox"), QStringLiteral("套餐名称，如：满5赠1"), 30);
    addRow(QStringLiteral("套餐名称"), _title);
    // Eight digits at most, so the typed count stays far below the qint64 limit when it is
    // converted.
    _count = packBox(QStringLiteral("packCountBox"), QStringLiteral("输入套餐照片张数"), 8, QStringLiteral("\\d*"));
    addRow(QStringLiteral("照片张数"), packUnitBox(_count, {}, QStringLiteral("张")));
    auto *chips = new QWidget;
    _chips = new FlowLayout(10, chips);
    addRow(QStringLiteral("附赠服务"), chips);
    grid->addWidget(SettingForm::divider(), row++, 0, 1, 2);
    _price = packBox(QStringLiteral("packPriceBox"), QStringLiteral("输入套餐价格"), 5, QStringLiteral("[0-9.]*"));
    addRow(QStringLiteral("套餐价格"), packUnitBox(_price, QStringLiteral("￥"), {}));
    _linePrice = packBox(QStringLiteral("packLinePriceBox"), QStringLiteral("可选，不填则不展示"), 5,
                         QStringLiteral("[0-9.]*"));
    addRow(QStringLiteral("划线价格"), packUnitBox(_linePrice, QStringLiteral("￥"), {}));
    _recommend = new SettingSwitch(QStringLiteral("是"), QStringLiteral("否"));
    _recommend->setObjectName(QStringLiteral("packRecommendSwitch"));
    addRow(QStringLiteral("是否推荐"), _recommend);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch(1);
    QPushButton *save = MessageDialog::makeButton(QStringLiteral("保存"), true, 38);
    save->setObjectName(QStringLiteral("packSave"));
    column->addWidget(save);

    if (pack) {
        _title->setText(pack->title);
        _count->setText(QString::number(pack->count));
        _services = pack->services;
        _price->setText(packPriceText(pack->price));
        // A line price of 0 means there is none. The box is left empty so that its placeholder
        // shows instead of a zero.
        if (pack->linePrice >= 1)
            _linePrice->setText(packPriceText(pack->linePrice));
        _recommended = pack->isRecommend >= 1;
    }
    _recommend->setOn(_recommended);
    // The switch does not move by itself on a click, so the handler records the value and then
    // sets the position.
    connect(_recommend, &SettingSwitch::requested, this, [this](bool on) {
        _recommended = on;
        _recommend->setOn(on);
    });
    connect(save, &QPushButton::clicked, this, [this] { submit(); });
    // Runs after _services has been filled from the pack, so an edited pack opens with its chips
    // in place.
    _showServices();
}

// Returns the message for the first rule broken, checked from the top of the form down, or an
// empty string when the form may be submitted.
QString PhotosPackDialog::refusal() const
{
    const QString title = _title->text();
    // Trimming serves this test alone: a title of spaces is refused, but pack() returns the title
    // just as typed.
    if (title.trimmed().isEmpty())
        return QStringLiteral("请填写套餐标题");
    if (packHasSeparator(title))
        return QStringLiteral("套餐标题中含有特殊字符(-,#)");
    if (_count->text().isEmpty())
        return QStringLiteral("请填写照片张数");
    if (_count->text().toLongLong() <= 0)
        return QStringLiteral("照片张数必须大于0");
    const std::optional<qint64> price = packCents(_price);
    if (!price)
        return QStringLiteral("请填写套餐价格");
    if (*price <= 0)
        return QStringLiteral("套餐价格必须大于0");
    const std::optional<qint64> line = packCents(_linePrice);
    // An empty or zero line price is allowed. With a price of 2000 cents, a line price of 1500 is
    // refused and one of 2000 passes.
    if (line && *line != 0 && *line < *price)
        return QStringLiteral("划线价格不能小于套餐价格");
    return {};
}

// Reads the boxes without checking them, so the result is only meaningful while refusal() is
// empty. An empty price would come out as 0, and an empty line price does so on purpose.
PhotosPack PhotosPackDialog::pack() const
{
    PhotosPack pack;
    pack.title = _title->text();
    pack.count = _count->text().toLongLong();
    pack.services = _services;
    pack.price = packCents(_price).value_or(0);
    pack.linePrice = packCents(_linePrice).value_or(0);
    pack.isRecommend = _recommended ? 1 : 0;
    return pack;
}

// A refusal is shown as an info bar and leaves the form open with its input; the result tells
// whether submitted was emitted.
bool PhotosPackDialog::submit()
{
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        ViewUtil::showInfoBar(this, refused);
        return false;
    }
    emit submitted();
    return true;
}

// Stores the trimmed name. A name that giftRefusal() rejects is dropped without a message, since
// openGift() has already told the user.
void PhotosPackDialog::addService(const QString &service)
{
    const QString trimmed = service.trimmed();
    if (!giftRefusal(trimmed).isEmpty())
        return;
    _services.append(trimmed);
    _showServices();
}

void PhotosPackDialog::removeService(int index)
{
    if (index < 0 || index >= _services.size())
        return;
    _services.removeAt(index);
    _showServices();
}

// Redraws every chip and then the add button. Each remove button holds its index, so after
// removing the first of three the other two must be rebuilt as 0 and 1.
void PhotosPackDialog::_showServices()
{
    // This can run inside the clicked signal of a remove button that is itself being cleared, so
    // the old widgets have to outlive the call.
    clearLayout(_chips, WidgetLifetime::endsLater);
    for (int i = 0; i < _services.size(); ++i) {
        auto *chip = new QWidget;
        chip->setObjectName(QStringLiteral("serviceChip"));
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(QStringLiteral("#serviceChip { %1 }").arg(Theme::fillStyle(Theme::whiteAt(0.08), 4)));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 4, 4, 4);
        row->setSpacing(4);
        row->addWidget(Theme::label(_services[i], 13, Theme::whiteAt(0.85)));
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("serviceRemove"));
        remove->setText(QStringLiteral("×"));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setFixedSize(16, 16);
        row->addWidget(remove);
        connect(remove, &QToolButton::clicked, this, [this, i] { removeService(i); });
        _chips->addWidget(chip);
    }
    auto *add = new QPushButton(QStringLiteral("+添加"));
    add->setObjectName(QStringLiteral("serviceAdd"));
    add->setCursor(Qt::PointingHandCursor);
    QColor tint = Theme::accent();
    tint.setAlpha(30);
    add->setStyleSheet(QStringLiteral("QPushButton { color: %1; %2 padding: 4px 10px; }")
                           .arg(Theme::css(Theme::accent()), Theme::fillStyle(tint)));
    // The gift dialog's callback is not tied to this form's lifetime. The guarded pointer lets a
    // late answer be dropped if the form has gone.
    QPointer<PhotosPackDialog> self(this);
    connect(add, &QPushButton::clicked, this, [self] {
        openGift(self, [self](const QString &service) {
            if (self)
                self->addService(service);
        });
    });
    _chips->addWidget(add);
}

QString PhotosPackDialog::giftRefusal(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("未填写服务名称");
    if (packHasSeparator(text))
        return QStringLiteral("服务名称中含有特殊字符(-,#)");
    return {};
}

// Asks for one service name and passes it to onAnswer once it is accepted. Closing the dialog any
// other way does not call onAnswer.
DialogHandle PhotosPackDialog::openGift(QWidget *context, std::function<void(const QString &service)> onAnswer)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);
    QLineEdit *box = packBox(QStringLiteral("giftBox"), QStringLiteral("如：送相册，底片全送等"), 20);
    column->addWidget(box);
    QPushButton *ok = MessageDialog::makeButton(QStringLiteral("确定"), true, 36);
    ok->setObjectName(QStringLiteral("giftConfirm"));
    column->addWidget(ok);
    CommonDialogOptions options;
    options.title = QStringLiteral("添加附赠服务");
    options.maxWidth = 300;
    options.maxHeight = 300;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("giftDialog"));
    dialog->setFixedWidth(300);
    // The handle is shared because confirm is copied into two connections, the button and the
    // Enter key, and both must close the same dialog.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog));
    const auto confirm = [handle, box, dialog, onAnswer] {
        const QString refused = giftRefusal(box->text());
        if (!refused.isEmpty()) {
            ViewUtil::showInfoBar(dialog, refused);
            return;
        }
        // Copied before closing, since the box may not survive the dialog. onAnswer runs after the
        // close has been requested.
        const QString service = box->text();
        handle->close();
        if (onAnswer)
            onAnswer(service);
    };
    QObject::connect(ok, &QPushButton::clicked, body, confirm);
    QObject::connect(box, &QLineEdit::returnPressed, body, confirm);
    // Focus is set on the next pass of the event loop, after the dialog has been shown. With the
    // box as context, the call is dropped if the box is gone by then.
    QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
    return *handle;
}

// onClosed gets the pack after a successful submit, or an empty optional when the dialog was
// dismissed.
DialogHandle PhotosPackDialog::open(QWidget *context, const std::optional<PhotosPack> &pack, OnClosed onClosed)
{
    auto *form = new PhotosPackDialog(pack);
    CommonDialogOptions options;
    options.title = pack ? QStringLiteral("编辑套餐") : QStringLiteral("新增套餐");
    options.maxWidth = 450;
    options.maxHeight = 700;
    auto *dialog = new CommonDialog(form, options);
    dialog->setObjectName(QStringLiteral("photosPackDialog"));
    dialog->setFixedWidth(450);
    // The slot is shared by the submit handler, which fills it, and the close callback, which
    // reads it. Both may run after this function has returned.
    auto answered = std::make_shared<std::optional<PhotosPack>>();
    MyDialogOptions route;
    route.onClosed = [answered, onClosed](const QVariant &) {
        if (onClosed)
            onClosed(*answered);
    };
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog, std::move(route)));
    connect(form, &PhotosPackDialog::submitted, form, [handle, answered, form] {
        *answered = form->pack();
        // Closing must follow the assignment, because the close callback reads the slot and would
        // otherwise report a dismissal.
        handle->close();
    });
    return *handle;
}

} // namespace vantrel
