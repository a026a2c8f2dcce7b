// The three steps of the application form on the merchant application page.

#include "page/auth/auth_page.h"

#include "constants/my_strings.h"
#include "controller/auth/auth_controller.h"
#include "controller/home/home_controller.h"
#include "constants/home_links.h"
#include "widget/dropped_chars.h"
#include "widget/wallet_widgets.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/picker/my_date_picker.h"
#include "widget/theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Builds a section heading: an accent bar, the bold title and, when desc is not empty, a small
// grey remark. The widget has no parent yet; the layout it is added to takes ownership.
QWidget *formTitle(const QString &title, const QString &desc)
{
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 10, 0, 6);
    row->setSpacing(8);
    auto *bar = new QWidget;
    bar->setFixedSize(4, 16);
    bar->setStyleSheet(Theme::fillStyle(Theme::accent(), 2));
    row->addWidget(bar);
    row->addWidget(Theme::label(title, 16, Theme::text(), true));
    if (!desc.isEmpty())
        row->addWidget(Theme::label(desc, 12, Theme::secondaryText()));
    row->addStretch(1);
    return head;
}

// A 90 by 90 box of an image, the add mark or an example.
WalletClickArea *formImageBox(const QString &name, std::function<void()> onClick)
{
    auto *box = new WalletClickArea(std::move(onClick));
    box->setFixedSize(90, 90);
    box->setObjectName(name);
    // The sheet selects by object name, so the dashed border and fill apply to this box and are
    // not inherited by the image, labels or button placed inside it. The name must therefore be
    // set and must match the selector.
    box->setStyleSheet(QStringLiteral("#%1 { %2 border: 1px dashed %3; }")
                           .arg(name, Theme::fillStyle(Theme::whiteAt(0.063), 6), Theme::css(Theme::whiteAt(0.235))));
    return box;
}

// Turns a stored image value into something that can be loaded. A full http or https address is
// used as it is; anything else is taken as a path on the CDN.
QString formImageAddress(const QString &value)
{
    if (value.startsWith(QLatin1String("http://")) || value.startsWith(QLatin1String("https://")))
        return value;
    // The slash is exempt from encoding so that the path keeps its folders: "a b/c.png" becomes
    // "a%20b/c.png". The encoded text is plain ASCII, so fromLatin1 loses nothing.
    return MyStrings::cdnAddress(QString::fromLatin1(QUrl::toPercentEncoding(value, "/")));
}

// Numbered 2 because it follows a first note that differs between the licence and the identity
// card rows.
const QString kFormImageNote = QStringLiteral("2、图片只支持JPG、PNG格式，文件大小不超过2M。");

} // namespace

// Makes a text box bound to one controller field. The field name also forms the object name, and
// the box starts with the stored value and is editable just while the application is a draft.
QWidget *AuthPage::_input(const QString &field, const QString &hint, int maxLength, bool)
{
    auto *edit = new QLineEdit(_controller->field(field).value_or(QString()));
    edit->setObjectName(QStringLiteral("auth_") + field);
    edit->setPlaceholderText(hint);
    // QLineEdit cuts a text that is already too long, so a stored value above the limit is
    // displayed shortened.
    edit->setMaxLength(maxLength);
    DroppedChars::apply(edit);
    edit->setFixedHeight(34);
    edit->setMinimumWidth(320);
    edit->setEnabled(_controller->isDraft());
    QPointer<AuthController> controller(_controller);
    // textEdited fires for the user's typing but not for setText, so refilling the box does not
    // write back to the controller. Unlike the choice controls below, typing emits no changed().
    connect(edit, &QLineEdit::textEdited, this, [controller, field](const QString &text) {
        if (controller)
            controller->setField(field, text);
    });
    // Recognition and removals change what the boxes show.
    connect(_controller, &AuthController::fieldsReplaced, edit, [edit, controller, field] {
        // The box is the connection's context object, so the connection ends with it. The
        // controller can outlive a box, and without that context this would call setText on a
        // deleted widget.
        if (controller)
            edit->setText(controller->field(field).value_or(QString()));
    });
    return edit;
}

// Lays out one form line: the label on the left, and on the right the field, its notes and the
// error of the given slot. The error is read once during building, so a later one appears when the
// row is built again.
QWidget *AuthPage::_row(const QString &label, QWidget *field, const QStringList &notes, const QString &errorSlot)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    // The label is joined to HTML for the coloured star and shown as rich text, so a "<" or "&" in
    // it would be read as markup.
    QLabel *name = Theme::label(QStringLiteral("<span style=\"color:%1\">*</span>").arg(Theme::alert().name()) + label);
    name->setTextFormat(Qt::RichText);
    name->setFixedWidth(130);
    name->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(name, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(field, 0, Qt::AlignLeft);
    for (const QString &note : notes) {
        QLabel *n = Theme::label(note, 12, Theme::secondaryText());
        n->setWordWrap(true);
        column->addWidget(n);
    }
    const QString error = _controller->errorOf(errorSlot);
    if (!error.isEmpty()) {
        QLabel *e = Theme::label(QStringLiteral("\u24E7 ") + error, 12, Theme::alert());
        e->setObjectName(QStringLiteral("authError_") + errorSlot);
        column->addWidget(e);
    }
    line->addLayout(column, 1);
    return row;
}

// Builds the box of an uploaded image in one of two forms. Without a value it shows a plus sign
// and a click picks a file of the given kind; with a value it shows the picture and a click opens
// the preview. The remove button is added in the draft state.
QWidget *AuthPage::_imageBox(const QString &field, int kind, std::function<void()> onRemove)
{
    const QString value = _controller->field(field).value_or(QString());
    const bool draft = _controller->isDraft();
    // A missing application counts as status 0, which still allows picking.
    const qint64 status = _controller->applyment() ? _controller->applyment()->status : 0;
    WalletClickArea *box = nullptr;
    if (value.isEmpty()) {
        // From status 1 on, the box receives an empty function, so a click on it no longer starts
        // pickImage.
        box = formImageBox(QStringLiteral("authImage_") + field, status < 1 ? std::function<void()>([this, kind] { pickImage(kind); }) : std::function<void()>());
        auto *plus = new QVBoxLayout(box);
        plus->addWidget(Theme::label(QStringLiteral("+"), 28, Theme::secondaryText()), 0, Qt::AlignCenter);
    } else {
        const QString address = formImageAddress(value);
        box = formImageBox(QStringLiteral("authImage_") + field, [this, address] { _previewImage(address); });
        CachedImageOptions options;
        options.url = address;
        options.width = 88;
        options.height = 88;
        auto *image = new CustomCachedNetworkImage(options, box);
        // One pixel is left free on each side (90 - 2 = 88), so the picture does not cover the
        // dashed border.
        image->setGeometry(1, 1, 88, 88);
        // Lets clicks pass through the picture to the box, which owns the preview action.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (draft) {
            // Created after the picture, so it is stacked above it and receives its own clicks.
            auto *remove = new QPushButton(QStringLiteral("\u00D7"), box);
            remove->setObjectName(QStringLiteral("authRemove_") + field);
            remove->setCursor(Qt::PointingHandCursor);
            // Sits in the top right corner (70 + 20 = 90); the corner radius of 10 makes the 20
            // pixel square a circle.
            remove->setGeometry(70, 0, 20, 20);
            remove->setStyleSheet(QStringLiteral("QPushButton { %1 color: %2; border: none; } QPushButton:hover { %3 }")
                                      .arg(Theme::fillStyle(Theme::blackAt(0.59), 10), Theme::css(Theme::text()),
                                           Theme::fillStyle(Theme::alert())));
            connect(remove, &QPushButton::clicked, this, std::move(onRemove));
        }
    }
    return box;
}

// Builds the sample box shown beside an upload box; a click previews the sample at its CDN
// address, whatever state the application is in.
QWidget *AuthPage::_example(const QString &path)
{
    const QString address = MyStrings::cdnAddress(path);
    auto *box = formImageBox(QStringLiteral("authExample"), [this, address] { _previewImage(address); });
    // The example itself, faint, under the link text.
    CachedImageOptions options;
    options.url = address;
    options.requestWidth = 180;
    options.width = 88;
    options.height = 88;
    auto *image = new CustomCachedNetworkImage(options, box);
    // The picture is placed by hand and stays out of the layout below, so the text can lie over it
    // instead of beside it.
    image->setGeometry(1, 1, 88, 88);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *faint = new QGraphicsOpacityEffect(image);
    faint->setOpacity(0.35);
    // The picture takes ownership of the effect. Applying it to the picture alone leaves the text
    // at full strength.
    image->setGraphicsEffect(faint);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(4, 4, 4, 4);
    QLabel *text = Theme::label(QStringLiteral("<u>查看示例</u>"), 12, Theme::secondaryText());
    text->setTextFormat(Qt::RichText);
    column->addStretch(1);
    column->addWidget(text, 0, Qt::AlignHCenter);
    return box;
}

// Builds a period from a begin date, an end date and a "no end" check box. The end field holds
// either a date as yyyy-MM-dd or the word "长期"; both dates share one error slot, so picking either
// clears it.
QWidget *AuthPage::_dateRange(const QString &begin, const QString &end, const QString &errorSlot)
{
    auto *range = new QWidget;
    auto *row = new QHBoxLayout(range);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const bool draft = _controller->isDraft();
    QPointer<AuthController> controller(_controller);
    // This lambda may capture by reference because it runs just while the function does. The
    // onChanged handler inside outlives the call and so copies what it needs.
    const auto picker = [&](const QString &field) {
        MyDatePicker::Options options;
        const QDate day = QDate::fromString(_controller->field(field).value_or(QString()), QStringLiteral("yyyy-MM-dd"));
        // An empty or unreadable stored text gives an invalid date, and the picker then opens
        // without a selection.
        if (day.isValid())
            options.selected = QDateTime(day, QTime(0, 0));
        options.disable = !draft;
        options.onChanged = [controller, field, errorSlot](const QDateTime &picked) {
            if (!controller)
                return;
            // The new date is stored and the old error cleared before changed() is emitted, so
            // listeners that redraw see both. Saving comes last and works on the updated field.
            controller->setField(field, picked.date().toString(QStringLiteral("yyyy-MM-dd")));
            controller->setError(errorSlot, {});
            emit controller->changed();
            controller->saveApplyment();
        };
        auto *p = new MyDatePicker(options);
        p->setObjectName(QStringLiteral("authDate_") + field);
        p->setFixedWidth(140);
        return p;
    };
    row->addWidget(picker(begin));
    // An unset end field compares unequal to the word, so the end picker is shown until the user
    // chooses "no end".
    const bool endless = _controller->field(end) == QStringLiteral("长期");
    if (!endless) {
        row->addWidget(Theme::label(QStringLiteral("至"), 13, Theme::secondaryText()));
        row->addWidget(picker(end));
    }
    auto *always = new QCheckBox(QStringLiteral("长期有效"));
    always->setObjectName(QStringLiteral("authEndless_") + end);
    // Set before the signal is connected. Otherwise building a form whose period has no end would
    // itself write the field and emit changed().
    always->setChecked(endless);
    always->setEnabled(draft);
    connect(always, &QCheckBox::toggled, this, [controller, end](bool on) {
        if (!controller)
            return;
        // Unticking clears the end field; the date that stood there before the tick is not
        // restored.
        controller->setField(end, on ? std::optional<QString>(QStringLiteral("长期")) : std::nullopt);
        emit controller->changed();
    });
    row->addWidget(always);
    row->addStretch(1);
    return range;
}

// Builds the panel for the controller's current step: index 0 is the subject, 1 the business
// details, and any other index the settlement account. Just the chosen step's widgets are created.
QWidget *AuthPage::_buildForm()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("authFormPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#authFormPanel { %1 }").arg(Theme::fillStyle(Theme::surface(), 8)));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 12, 24, 24);
    const int index = _controller->menuIndex();
    column->addWidget(index == 0 ? _stepSubject() : index == 1 ? _stepBusiness() : _stepAccount());
    return panel;
}

// Builds the first step. The record is dereferenced without a check, so an application must be
// loaded before this runs. Text rows appear after the matching image is present in the record,
// which makes the upload come before the details that belong to it.
QWidget *AuthPage::_stepSubject()
{
    auto *step = new QWidget;
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const AuthApplyment &record = *_controller->applyment();
    const bool personal = record.subjectType == QLatin1String(AuthController::kPersonal);
    QPointer<AuthController> controller(_controller);
    // Pairs an upload box with its sample. The kind goes on to pickImage: 0 for the licence, 1 for
    // the portrait side of the identity card, 2 for the emblem side.
    const auto images = [&](const QString &field, int kind, const QString &example, std::function<void()> remove) {
        auto *pair = new QWidget;
        auto *row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(_imageBox(field, kind, std::move(remove)));
        row->addWidget(_example(example));
        row->addStretch(1);
        return pair;
    };
    // A personal applicant has no business licence, so the whole section is skipped, including its
    // number, name, address and period.
    if (!personal) {
        column->addWidget(formTitle(QStringLiteral("主体身份"), QStringLiteral("请上传“营业执照”、需年检章补齐，当年注册除外")));
        column->addWidget(_row(QStringLiteral("营业执照照片："),
                               images(QStringLiteral("licenseCopy"), 0, QStringLiteral("/image/auth/example/auth_01.png"),
                                      [controller] { if (controller) controller->removeLicenseCopy(); }),
                               {QStringLiteral("1、请上传彩色照片or才是扫码件or 加盖公章鲜章的复印件，要求正面拍摄，露出证件四角且清晰、完整，"
                                               "所有自发清晰可识别，不得发光或遮挡。不得翻拍、截图、镜像、PS。"),
                                kFormImageNote},
                               QStringLiteral("licenseCopy")));
        if (record.licenseCopy) {
            column->addWidget(_row(QStringLiteral("注册号："), _input(QStringLiteral("licenseNumber"), QStringLiteral("请填写营业执照注册号"), 20),
                                   {QStringLiteral("请依据营业执照，填写15位或18位注册号")}, QStringLiteral("licenseNumber")));
            column->addWidget(_row(QStringLiteral("商户名称："), _input(QStringLiteral("merchantName"), QStringLiteral("请填写商户名称"), 64),
                                   {QStringLiteral("若营业执照上名称为空或为“无字号”，请填写“个体户+经营者姓名”，如“个体户张三” ")},
                                   QStringLiteral("merchantName")));
            column->addWidget(_row(QStringLiteral("注册地址："), _input(QStringLiteral("licenseAddress"), QStringLiteral("请填写注册地址"), 128),
                                   {QStringLiteral("请依据营业执照/登记证书，填写注册地址")}, QStringLiteral("licenseAddress")));
            // The same slot name is given twice: the date row clears the error under it, and the
            // surrounding row displays it.
            column->addWidget(_row(QStringLiteral("营业期限："), _dateRange(QStringLiteral("periodBegin"), QStringLiteral("periodEnd"), QStringLiteral("period")),
                                   {}, QStringLiteral("period")));
            column->addWidget(_row(QStringLiteral("经营者/法人："), _input(QStringLiteral("legalPerson"), QStringLiteral("请填写经营者/法人姓名"), 64),
                                   {}, QStringLiteral("legalPerson")));
        }
    }
    // The same card fields serve both cases; just the heading differs, naming the operator for a
    // personal applicant and the legal representative otherwise.
    column->addWidget(personal ? formTitle(QStringLiteral("经营者身份证件"), QStringLiteral("请上传经营者身份证件信息"))
                               : formTitle(QStringLiteral("法定代表人身份证件"), QStringLiteral("请上传法定代表人的身份证件信息")));
    const QString cardNote = QStringLiteral("1、正面拍摄，露出证件四角且清晰、完整，所有自发清晰可识别，不得发光或遮挡。不得翻拍、截图、镜像、PS。");
    column->addWidget(_row(QStringLiteral("身份证人像面："),
                           images(QStringLiteral("idCardCopy"), 1, QStringLiteral("/image/auth/example/auth_02.png"),
                                  [controller] { if (controller) controller->removeIdCardCopy(); }),
                           {cardNote, kFormImageNote}, QStringLiteral("idCardCopy")));
    // Name, number and address are printed on the portrait side, so they wait for that image.
    if (record.idCardCopy) {
        column->addWidget(_row(QStringLiteral("姓名："), _input(QStringLiteral("idCardName"), QStringLiteral("请填证件持有人姓名"), 20), {},
                               QStringLiteral("idCardName")));
        column->addWidget(_row(QStringLiteral("证件号码："), _input(QStringLiteral("idCardNumber"), QStringLiteral("请填写证件号码"), 64), {},
                               QStringLiteral("idCardNumber")));
        column->addWidget(_row(QStringLiteral("地址："), _input(QStringLiteral("idCardAddress"), QStringLiteral("请填写身份证地址"), 128),
                               {QStringLiteral("请依据身份证，填写正确的地址")}, QStringLiteral("idCardAddress")));
    }
    column->addWidget(_row(QStringLiteral("身份证国徽面："),
                           images(QStringLiteral("idCardNational"), 2, QStringLiteral("/image/auth/example/auth_03.png"),
                                  [controller] { if (controller) controller->removeIdCardNational(); }),
                           {cardNote, kFormImageNote}, QStringLiteral("idCardNational")));
    // The validity period is printed on the emblem side and therefore depends on the second image,
    // not on the first.
    if (record.idCardNational)
        column->addWidget(_row(QStringLiteral("证件有效期："),
                               _dateRange(QStringLiteral("cardPeriodBegin"), QStringLiteral("cardPeriodEnd"), QStringLiteral("cardPeriod")), {},
                               QStringLiteral("cardPeriod")));
    // Shown for each subject type and without waiting for an image.
    column->addWidget(_row(QStringLiteral("联系邮箱："), _input(QStringLiteral("contactEmail"), QStringLiteral("请填写联系邮箱"), 64), {},
                           QStringLiteral("contactEmail")));
    return step;
}

// Builds the second step, two plain text rows that do not depend on the subject type or on an
// uploaded image. Both values are shown to buyers, as the notes explain.
QWidget *AuthPage::_stepBusiness()
{
    auto *step = new QWidget;
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(formTitle(QStringLiteral("经营信息"), {}));
    column->addWidget(_row(QStringLiteral("商户简称："), _input(QStringLiteral("merchantShortname"), QStringLiteral("请填写商户简称"), 64),
                           {QStringLiteral("1、在支付完成页向买家展示，需与微信经营类目相关。"), QStringLiteral("2、简称要求： "),
                            QStringLiteral("① 不支持单纯以人名来命名，若为个体户经营，可用“个体户+经营者名称”或“经营者名称+业务”命名，如“个体户张三”或“张三餐饮店”； "),
                            QStringLiteral("② 不支持无实际意义的文案，如“XX特约商户”、“800”、“XX客服电话XXX”； ")},
                           QStringLiteral("merchantShortname")));
    column->addWidget(_row(QStringLiteral("客服电话："), _input(QStringLiteral("servicePhone"), QStringLiteral("请填写客服电话"), 50),
                           {QStringLiteral("1、请填写真实有效的客服电话，将在交易记录中向买家展示，提供咨询服务"),
                            QStringLiteral("2、请确保电话畅通，以便入驻后平台回拨确认。 ")},
                           QStringLiteral("servicePhone")));
    return step;
}

// Builds the third step. Like the first, it needs a loaded application. The subject type decides
// which account types are offered, and the branch row grows as province and city are chosen.
QWidget *AuthPage::_stepAccount()
{
    const AuthApplyment &record = *_controller->applyment();
    const bool draft = _controller->isDraft();
    const bool personal = record.subjectType == QLatin1String(AuthController::kPersonal);
    const bool enterprise = record.subjectType == QLatin1String(AuthController::kEnterprise);
    QPointer<AuthController> controller(_controller);
    auto *step = new QWidget;
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(formTitle(QStringLiteral("结算账户"), {}));

    auto *types = new QWidget;
    auto *typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    const auto radio = [&](const QString &text, const QString &value) {
        auto *b = new QRadioButton(text);
        b->setObjectName(QStringLiteral("authAccountType_") + value);
        b->setChecked(record.bankAccountType == value);
        b->setEnabled(draft);
        // clicked reports the user's choice alone. toggled would also fire for the button that
        // loses its mark and for setChecked above.
        connect(b, &QRadioButton::clicked, this, [controller, value] {
            if (!controller)
                return;
            controller->setField(QStringLiteral("bankAccountType"), value);
            emit controller->changed();
        });
        // Adding the button makes it a child of types; radio buttons with the same parent exclude
        // each other, so no button group is needed.
        typeRow->addWidget(b);
    };
    // A personal applicant gets just the savings card, an enterprise just the corporate account,
    // and any other subject type both.
    if (!personal)
        radio(QStringLiteral("对公账户"), QStringLiteral("BANK_ACCOUNT_TYPE_CORPORATE"));
    if (!enterprise)
        radio(QStringLiteral("个人储蓄卡"), QStringLiteral("BANK_ACCOUNT_TYPE_PERSONAL"));
    typeRow->addStretch(1);
    column->addWidget(_row(QStringLiteral("账号类型："), types, {}, QStringLiteral("bankAccountType")));

    // The note follows the chosen account type and stays empty until there is one. For a savings
    // card a personal applicant reads "经营者姓名", others "法人/经营者姓名".
    QStringList accountNote;
    if (record.bankAccountType == QLatin1String("BANK_ACCOUNT_TYPE_CORPORATE"))
        accountNote << QStringLiteral("请务必填写账户户名与公司名称一致的对公银行账户");
    else if (record.bankAccountType == QLatin1String("BANK_ACCOUNT_TYPE_PERSONAL"))
        accountNote << QStringLiteral("请务必填写账户户名与") + (personal ? QString() : QStringLiteral("法人/"))
                           + QStringLiteral("经营者姓名一致的银行账户");
    column->addWidget(_row(QStringLiteral("银行账号："), _input(QStringLiteral("accountNumber"), QStringLiteral("请填写开户银行账号"), 128),
                           accountNote, QStringLiteral("accountNumber")));

    auto *bank = new QComboBox;
    bank->setObjectName(QStringLiteral("authBank"));
    bank->setMinimumWidth(320);
    bank->addItems(MyStrings::bankList());
    // A combo box selects its first item once filled. An unset or unlisted bank gives index -1
    // here, which shows no choice instead of a wrong bank.
    bank->setCurrentIndex(int(MyStrings::bankList().indexOf(record.accountBank.value_or(QString()))));
    bank->setEnabled(draft);
    // activated fires for a user's choice but not for setCurrentIndex. The raw bank pointer is
    // usable here because bank is the sender, so the handler cannot run after it is gone.
    connect(bank, &QComboBox::activated, this, [controller, bank](int i) {
        if (!controller || i < 0)
            return;
        controller->setField(QStringLiteral("accountBank"), bank->itemText(i).trimmed());
        emit controller->changed();
    });
    column->addWidget(_row(QStringLiteral("开户银行："), bank, {}, QStringLiteral("accountBank")));

    auto *branch = new QWidget;
    auto *branchRow = new QHBoxLayout(branch);
    branchRow->setContentsMargins(0, 0, 0, 0);
    branchRow->setSpacing(8);
    auto *province = new QComboBox;
    province->setObjectName(QStringLiteral("authProvince"));
    province->addItems(_controller->provinceList());
    // Index -1 means nothing is chosen and lets the placeholder text show.
    province->setCurrentIndex(_controller->province() ? int(_controller->provinceList().indexOf(*_controller->province())) : -1);
    province->setPlaceholderText(QStringLiteral("省份"));
    province->setEnabled(draft);
    connect(province, &QComboBox::activated, this, [controller, province](int i) {
        if (controller && i >= 0)
            controller->changeProvince(province->itemText(i));
    });
    branchRow->addWidget(province);
    // The city list depends on the province, so the box is left out until a province is set.
    if (_controller->province()) {
        auto *city = new QComboBox;
        city->setObjectName(QStringLiteral("authCity"));
        city->addItems(_controller->cityList());
        city->setCurrentIndex(_controller->city() ? int(_controller->cityList().indexOf(*_controller->city())) : -1);
        city->setPlaceholderText(QStringLiteral("城市"));
        city->setEnabled(draft);
        connect(city, &QComboBox::activated, this, [controller, city](int i) {
            if (controller && i >= 0)
                controller->changeCity(city->itemText(i));
        });
        branchRow->addWidget(city);
    }
    // The branch number needs both choices. With a province but no city, the row ends after the
    // city box.
    if (_controller->province() && _controller->city()) {
        QWidget *number = _input(QStringLiteral("bankBranchId"), QStringLiteral("输入12位银行联行号"), 12);
        // Lowers the 320 pixel minimum set by _input, since this box shares its line with two
        // combo boxes and the lookup button.
        number->setMinimumWidth(180);
        branchRow->addWidget(number);
        auto *lookup = new QPushButton(QStringLiteral("不知道联行号？"));
        lookup->setObjectName(QStringLiteral("authBranchLookup"));
        lookup->setFlat(true);
        lookup->setCursor(Qt::PointingHandCursor);
        lookup->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; text-decoration: underline; }")
                                  .arg(Theme::css(Theme::accent())));
        // The lookup address is fetched at the click, not while the form is built. The button is
        // not tied to the draft state.
        connect(lookup, &QPushButton::clicked, this, [] { HomeLinks::openHttps(HomeLinks::shared().bankBranchLookup()); });
        branchRow->addWidget(lookup);
    }
    branchRow->addStretch(1);
    // One slot reports errors for the whole branch line, although the number itself is stored as
    // bankBranchId.
    column->addWidget(_row(QStringLiteral("开户支行："), branch, {}, QStringLiteral("bankBranch")));
    return step;
}

} // namespace vantrel
