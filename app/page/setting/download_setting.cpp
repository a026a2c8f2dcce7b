/*
 * Builds the delivery settings form and ties its controls to the SettingState held by the
 * controller. The constructor creates the rows from top to bottom. After that a user's choice is
 * written into the state, and the controller's stateChanged signal brings _sync, which copies the
 * state back into the controls and decides which rows show. The share link box stands outside this
 * circle: it is filled once from the saved text, and only its recognised parts reach the state.
 * Preset and project differ in the order of some rows, in the password made for a preset, and in
 * the way, which a preset always shows as direct.
 */
#include "page/setting/download_setting.h"

#include "controller/setting/project_setting_controller.h"
#include "iconfont/icon_font.h"
#include "constants/home_links.h"
#include "page/setting/setting_form.h"
#include "page/setting/setting_rows.h"
#include "model/setting_text.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Limit in UTF-16 units, used both for the text pasted into the share box and for the link box.
constexpr int kDownloadShareMax = 255;

} // namespace

// Repeats the codes of the _negativeTiming items in the same order. The two lists are written
// separately, so a new timing has to go into both.
const QList<int> &DownloadSetting::negativeTimings()
{
    static const QList<int> codes{0, 3, 5, 6, 99};
    return codes;
}

QString DownloadSetting::helpAddress()
{
    return QStringLiteral("https://help.vantrel.com/negative-download");
}

// A null controller is accepted: the form is then laid out as for a project and keeps its initial
// look, since _sync returns at once. The rows of the last three builders go into the box
// _buildNegatives returns, so it must run before them.
DownloadSetting::DownloadSetting(SettingStateController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("downloadSetting"));
    const bool preset = controller && controller->isPreset();
    QVBoxLayout *column = SettingRows::scrollingColumn(this);
    _buildRetouched(column, preset);
    QVBoxLayout *on = _buildNegatives(column);
    _buildWay(on);
    _buildCharge(on, preset);
    _buildNetDisk(on);
    column->addStretch(1);

    if (controller)
        connect(controller, &SettingStateController::stateChanged, this, &DownloadSetting::_sync);
    // Must come after all the builders, because _sync uses each control and looks up rows by label
    // without a null check.
    _sync();
}

// The preset's note, the comparison switch and the retouched photos' rows.
void DownloadSetting::_buildRetouched(QVBoxLayout *column, bool preset)
{
    if (preset) {
        auto *strip = new QLabel(QStringLiteral("注：交付设置对 “极速选片” 模式不生效"));
        strip->setObjectName(QStringLiteral("downloadPresetNote"));
        strip->setContentsMargins(12, 8, 12, 8);
        strip->setAttribute(Qt::WA_StyledBackground);
        QColor tint = Theme::accent();
        tint.setAlphaF(0.1f);
        strip->setStyleSheet(Theme::textStyle(Theme::accent()) + Theme::fillStyle(tint, 4));
        column->addWidget(strip);
    }

    // The comparison switch.
    _contrast = new SettingSwitch;
    _contrast->setObjectName(QStringLiteral("downloadContrastSwitch"));
    // The state keeps a number here, 1 or 0, and _sync shows the switch as on for exactly 1.
    connect(_contrast, &SettingSwitch::requested, this, [this](bool on) {
        if (_controller)
            _controller->setNumber(&SettingState::finalContrast, on ? 1 : 0);
    });
    column->addWidget(SettingForm::heading(
        QStringLiteral("精修/底片对比"),
        SettingForm::tooltip(QStringLiteral("精修底片对比："),
                             {QStringLiteral("若开启，顾客在小程序预览精修片时，可对比同名底片；")}),
        _contrast));

    // Retouched photos.
    column->addWidget(SettingForm::heading(QStringLiteral("精修片下载")));
    _finalTiming = SettingRows::codeBox({{QStringLiteral("上传精修片后"), 5}, {QStringLiteral("确认交片后"), 6}});
    // Qt emits activated only for a choice made by the user, so _sync can change the shown item
    // without writing to the state again. The stored value is the item's data, not its index: the
    // second item stores 6, not 1.
    connect(_finalTiming, &QComboBox::activated, this, [this](int index) {
        if (_controller)
            _controller->setNumber(&SettingState::finalDnWhichStatus, _finalTiming->itemData(index).toInt());
    });
    column->addWidget(_row(QStringLiteral("下载时机："), _finalTiming));
    _finalPrice = SettingRows::moneyBox(QStringLiteral("若无需付费可不填"));
    // The getter reads the QPointer when it is called, so it gives null once the controller has
    // been destroyed.
    SettingRows::bind(_finalPrice, this, [this] { return _controller.data(); }, &SettingState::finalPrice);
    column->addWidget(_row(QStringLiteral("付费金额："), _finalPrice));
}

// The negatives' heading and timing; answers the box of the rows that show
// while negatives may be downloaded.
QVBoxLayout *DownloadSetting::_buildNegatives(QVBoxLayout *column)
{
    // Negatives.
    column->addWidget(SettingForm::divider());
    {
        auto *row = new QHBoxLayout;
        row->addWidget(SettingForm::heading(QStringLiteral("底片下载")), 1);
        auto *example = new SettingLink(QStringLiteral("底片下载示例"), Theme::accent(), 13);
        example->setObjectName(QStringLiteral("downloadExampleLink"));
        connect(example, &SettingLink::pressed, this, [] { HomeLinks::open(helpAddress()); });
        row->addWidget(new IconFont(IconNames::icon_question, 12, Theme::accent().name()));
        row->addWidget(example);
        column->addLayout(row);
    }
    _negativeTiming = SettingRows::codeBox({{QStringLiteral("不允许下载"), 0},
                                            {QStringLiteral("提交选片后"), 3},
                                            {QStringLiteral("上传精修片后"), 5},
                                            {QStringLiteral("确认交片后"), 6},
                                            {QStringLiteral("任何时候"), 99}});
    // Goes through chooseNegativeTiming instead of a plain setNumber, because item 0 is kept as a
    // separate flag and a preset may need a password.
    connect(_negativeTiming, &QComboBox::activated, this,
            [this](int index) { chooseNegativeTiming(_negativeTiming->itemData(index).toInt()); });
    column->addWidget(_row(QStringLiteral("下载时机："), _negativeTiming));

    // One parent for all the rows that depend on downloads being allowed, so _sync hides them
    // together with one call.
    _onBlock = new QWidget;
    auto *on = new QVBoxLayout(_onBlock);
    on->setContentsMargins(0, 0, 0, 0);
    on->setSpacing(SettingRows::kSpacing);
    column->addWidget(_onBlock);
    return on;
}

// The way (net disk or direct) and the share link box.
void DownloadSetting::_buildWay(QVBoxLayout *on)
{
    // Way: radios whose texts press them too.
    {
        auto *radios = new QWidget;
        auto *row = new QHBoxLayout(radios);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(24);
        _wayNetDisk = new QRadioButton(QStringLiteral("网盘下载"));
        _wayDirect = new QRadioButton(QStringLiteral("直接下载"));
        for (QRadioButton *radio : {_wayNetDisk, _wayDirect}) {
            // An exclusive radio that is checked ignores setChecked(false). With exclusivity off,
            // _sync can set each radio by itself, and a way other than 1 or 2 leaves both
            // unchecked.
            radio->setAutoExclusive(false);
            radio->setCursor(Qt::PointingHandCursor);
            row->addWidget(radio);
        }
        row->addStretch(1);
        // clicked comes from the user and not from setChecked, so _sync does not end up back in
        // chooseWay.
        connect(_wayNetDisk, &QRadioButton::clicked, this, [this] { chooseWay(1); });
        connect(_wayDirect, &QRadioButton::clicked, this, [this] { chooseWay(2); });
        on->addWidget(_row(QStringLiteral("下载方式："), radios));
    }
    _share = new QPlainTextEdit;
    _share->setObjectName(QStringLiteral("downloadShareBox"));
    _share->setPlaceholderText(QStringLiteral("粘贴并识别网盘分享链接"));
    _share->setFixedHeight(_share->fontMetrics().lineSpacing() * 3 + 16);
    // Set before textChanged is connected, so opening the form neither runs the recognition nor
    // rewrites the stored link.
    _share->setPlainText(_controller ? _controller->savedShareText() : QString());
    connect(_share, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = _share->toPlainText();
        if (text.size() > kDownloadShareMax) {
            // Without the blocker, setPlainText would emit textChanged again and the recognition
            // would run twice for one paste. A paste of 300 units is cut to 255 and recognised
            // once, from the cut text.
            const QSignalBlocker block(_share);
            _share->setPlainText(text.left(kDownloadShareMax));
            // Replacing the whole text puts the cursor at the start; this lets the user go on
            // typing at the end.
            _share->moveCursor(QTextCursor::End);
        }
        recogniseShareText(_share->toPlainText());
    });
    on->addWidget(_row(QStringLiteral("分享链接："), _share));
}

// The range, the password, the free count and the prices.
void DownloadSetting::_buildCharge(QVBoxLayout *on, bool preset)
{
    _range = SettingRows::codeBox(
        {{QStringLiteral("已选底片"), 1}, {QStringLiteral("全部底片"), 2}, {QStringLiteral("按张购买"), 3}});
    connect(_range, &QComboBox::activated, this, [this](int index) { chooseRange(_range->itemData(index).toInt()); });

    _password = new SettingBox(QStringLiteral("电脑端下载密码"), {}, 5);
    _random = new QPushButton(QStringLiteral("随机生成"));
    _random->setCursor(Qt::PointingHandCursor);
    _random->setFlat(true);
    _random->setStyleSheet(Theme::textButtonStyle(Theme::accent()));
    _password->addTrailing(_random);
    // The new password goes into the state, not the box; the box receives it through _sync.
    connect(_random, &QPushButton::clicked, this, [this] {
        if (_controller)
            _controller->setText(&SettingState::negativePwd, SettingStateController::genDnPwd());
    });
    SettingRows::bind(_password, this, [this] { return _controller.data(); }, &SettingState::negativePwd);

    _freeCount = SettingRows::digitsBox(QStringLiteral("免费可下载的张数"), QStringLiteral("张"));
    SettingRows::bind(_freeCount, this, [this] { return _controller.data(); }, &SettingState::negativeDnCount);
    _unitPrice = SettingRows::moneyBox(QStringLiteral("每张照片需收费多少钱？"));
    SettingRows::bind(_unitPrice, this, [this] { return _controller.data(); }, &SettingState::negativeDnPhotoPrice);
    _packPrice = SettingRows::moneyBox(QStringLiteral("若无需付费可不填"));
    SettingRows::bind(_packPrice, this, [this] { return _controller.data(); }, &SettingState::negativePrice);

    on->addWidget(_row(QStringLiteral("下载范围："), _range));
    // The single password box has two possible places: before the free count in a project, after
    // the unit price in a preset. The two conditions exclude each other, so it is added once.
    if (!preset)
        on->addWidget(_row(QStringLiteral("下载密码："), _password));
    on->addWidget(_row(QStringLiteral("免费张数："), _freeCount));
    on->addWidget(_row(QStringLiteral("照片单价："), _unitPrice));
    if (preset)
        on->addWidget(_row(QStringLiteral("下载密码："), _password));
    on->addWidget(_row(QStringLiteral("打包价："), _packPrice));
}

// The net-disk rows (way 1 with a recognised link).
void DownloadSetting::_buildNetDisk(QVBoxLayout *on)
{
    _netDiskBlock = new QWidget;
    auto *disk = new QVBoxLayout(_netDiskBlock);
    disk->setContentsMargins(0, 0, 0, 0);
    disk->setSpacing(SettingRows::kSpacing);
    disk->addWidget(SettingForm::divider());
    _vendor = SettingRows::codeBox({{QStringLiteral("百度网盘"), 1}, {QStringLiteral("其他网盘"), 2}});
    // The vendor is not for the user to choose: recogniseShareText derives it from the link.
    _vendor->setEnabled(false);
    disk->addWidget(_row(QStringLiteral("网盘厂商："), _vendor));
    QLabel *note = Theme::label(QStringLiteral("* 百度网盘支持跳转小程序进行下载，其他网盘需复制链接在浏览器中打开"), 14,
                                Theme::faintText());
    note->setContentsMargins(SettingRows::kLabelWidth + 20, 0, 0, 0);
    note->setWordWrap(true);
    disk->addWidget(note);
    _link = new SettingBox(QStringLiteral("网盘文件的分享链接"), {}, kDownloadShareMax);
    // The link changes only through recognition, so that it stays in step with the vendor derived
    // from it.
    _link->edit()->setReadOnly(true);
    disk->addWidget(_row(QStringLiteral("网盘链接："), _link));
    // Filled by the recognition only, and whole: no length limit here.
    _code = new SettingBox(QStringLiteral("网盘提取码（可选）"), {}, 32767);
    // Shows negativePwd, the same field as the password box: it serves as the extraction code for
    // a net disk and as the password for a direct download.
    _code->edit()->setReadOnly(true);
    disk->addWidget(_row(QStringLiteral("提取码："), _code));
    on->addWidget(_netDiskBlock);
}

DownloadSetting::~DownloadSetting() = default;

// Builds a labelled row and records it for _sync and showsRow. The first row with a label keeps
// the entry: "下载时机：" is used twice, and the map holds the one for the retouched photos.
QWidget *DownloadSetting::_row(const QString &label, QWidget *field, int indent)
{
    QWidget *row = SettingRows::row(label, field, indent);
    if (!_rows.contains(label))
        _rows.insert(label, row);
    return row;
}

// Visibility is taken relative to this section, so the answer holds even while the section itself
// is not on screen. A row inside a hidden block counts as not shown, and an unknown label gives
// false.
bool DownloadSetting::showsRow(const QString &label) const
{
    QWidget *row = _rows.value(label);
    return row && row->isVisibleTo(this);
}

void DownloadSetting::chooseNegativeTiming(int code)
{
    if (!_controller)
        return;
    // Code 0 only clears the flag and leaves the last timing in the state. After 5 and then 0,
    // negativeDnWhichStatus is still 5, while _sync shows item 0 because downEnable is false.
    if (code == 0) {
        _controller->setFlag(&SettingState::downEnable, false);
        return;
    }
    const bool preset = _controller->isPreset();
    _controller->edit([code, preset](SettingState &state) {
        // A preset's direct download needs a password: one is made when the
        // downloads are switched on with an empty box.
        if (preset && !state.downEnable && state.negativePwd.trimmed().isEmpty())
            state.negativePwd = SettingStateController::genDnPwd();
        // Set after the password check above, which needs the old value: going from 3 to 5 while
        // downloads are on makes no password, even if the box is empty.
        state.downEnable = true;
        state.negativeDnWhichStatus = code;
    });
}

void DownloadSetting::chooseRange(int range)
{
    if (!_controller)
        return;
    // Both fields change within one edit. Range 1 with timing 99 turns the timing into 3; ranges 2
    // and 3 leave 99 alone.
    _controller->edit([range](SettingState &state) {
        state.negativeDnLimit = range;
        // The picked negatives exist only once the customer has submitted.
        if (range == 1 && state.negativeDnWhichStatus == 99)
            state.negativeDnWhichStatus = 3;
    });
}

void DownloadSetting::chooseWay(int way)
{
    if (_controller)
        _controller->setNumber(&SettingState::negativeDnWay, way);
    // With exclusivity off, a click on the checked radio unchecks it. The way then stays the same,
    // so the marks are restored here without relying on a change signal.
    _sync();
}

// Runs on each change of the share box, including when it is emptied. _sync does not write to that
// box, so the user's text stays as typed whatever the outcome.
void DownloadSetting::recogniseShareText(const QString &text)
{
    if (!_controller)
        return;
    if (const auto link = SettingText::recogniseShareLink(text)) {
        // Link, vendor and code are replaced together in one edit, so the three belong to the same
        // share text. The code overwrites whatever password was there.
        _controller->edit([&link](SettingState &state) {
            state.negativeDnUrl = link->url;
            state.netDiskVendor = SettingText::vendorOfLink(link->url);
            state.negativePwd = link->code;
        });
        return;
    }
    ViewUtil::showGlobalInfoBar(QStringLiteral("未识别到有效的网盘链接"));
    // Only the link is cleared; vendor and password keep their values. The empty link is enough
    // for _sync to hide the net-disk rows.
    _controller->edit([](SettingState &state) { state.negativeDnUrl.clear(); });
}

// Copies the whole state into the controls and then sets the visibility of the rows. It runs on
// each stateChanged, so it should only read the state.
void DownloadSetting::_sync()
{
    if (!_controller)
        return;
    const SettingState &s = _controller->state();
    const bool preset = _controller->isPreset();
    _contrast->setOn(s.finalContrast == 1);
    SettingRows::showCode(_finalTiming, s.finalDnWhichStatus);
    // The flag and the timing are two fields shown in one drop-down: when downloads are off, item
    // 0 appears whatever timing is stored.
    SettingRows::showCode(_negativeTiming, s.downEnable ? s.negativeDnWhichStatus : 0);
    SettingRows::showCode(_range, s.negativeDnLimit);
    SettingRows::showCode(_vendor, s.netDiskVendor);
    for (auto [box, text] : {std::pair{_finalPrice, &s.finalPrice}, std::pair{_freeCount, &s.negativeDnCount},
                             std::pair{_unitPrice, &s.negativeDnPhotoPrice}, std::pair{_packPrice, &s.negativePrice},
                             std::pair{_password, &s.negativePwd}})
        box->setValue(*text);
    // The link and code boxes are filled even while their block is hidden, so they are up to date
    // when it appears.
    _link->setValue(s.negativeDnUrl);
    _code->setValue(s.negativePwd);

    // A preset counts as direct whatever way is stored, which also keeps the share link and
    // net-disk rows hidden there.
    const int way = preset ? 2 : s.negativeDnWay;
    _wayNetDisk->setChecked(way == 1);
    _wayDirect->setChecked(way == 2);
    // Restyled only when the way changes: a refresh runs on every edit.
    const QString dimmed = Theme::textStyle(Theme::faintText());
    if (const QString wanted = way == 1 ? QString() : dimmed; _wayNetDisk->styleSheet() != wanted)
        _wayNetDisk->setStyleSheet(wanted);
    if (const QString wanted = way == 2 ? QString() : dimmed; _wayDirect->styleSheet() != wanted)
        _wayDirect->setStyleSheet(wanted);

    // The free count and unit price take turns with the pack price. Way 2 with range 3 shows the
    // first two; way 2 with range 1, or way 1 with a leftover range 3, shows the pack price.
    const bool perPhoto = way == 2 && s.negativeDnLimit == 3;
    _onBlock->setVisible(s.downEnable);
    // These labels must match the ones given to _row letter for letter, as a missing one yields a
    // null pointer.
    _rows.value(QStringLiteral("下载方式："))->setVisible(!preset);
    _rows.value(QStringLiteral("分享链接："))->setVisible(way == 1);
    _rows.value(QStringLiteral("下载范围："))->setVisible(way == 2);
    _rows.value(QStringLiteral("下载密码："))->setVisible(way == 2);
    _rows.value(QStringLiteral("免费张数："))->setVisible(perPhoto);
    _rows.value(QStringLiteral("照片单价："))->setVisible(perPhoto);
    _rows.value(QStringLiteral("打包价："))->setVisible(!perPhoto);
    // Way 1 alone is not enough: the block waits for a recognised link, so it disappears again
    // when the share text stops being recognised.
    _netDiskBlock->setVisible(way == 1 && !s.negativeDnUrl.isEmpty());
}

} // namespace vantrel
