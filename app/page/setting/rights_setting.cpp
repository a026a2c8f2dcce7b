/*
 * Builds the controls for the picking password, picker limit, watermark and screenshot protection
 * and keeps them in step with a SettingStateController. A control's signal hands the new value to
 * the controller, and _refresh, connected to stateChanged, writes the controller's state back into
 * the controls. _lockable gathers the controls that _refresh disables while the controller is
 * locked; each _build method adds its own, and all four must have run before the first _refresh.
 * WatermarkPreview draws the outcome from images it loads itself, which may arrive after the call
 * that asked for them.
 */
#include "page/setting/rights_setting.h"

#include "constants/my_strings.h"
#include "controller/setting/setting_state_controller.h"
#include "page/setting/setting_form.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "utils/common_util.h"
#include "model/setting_text.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/number_box/my_num_text_box.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

// The 120 by 120 preview: the sample photo, black at half opacity, and the
// watermark at its opacity, once in the centre or tiled and turned.
class WatermarkPreview : public QWidget
{
public:
    static constexpr int kSide = 120;

    // The gap sets the tile size in _paintTiled: 4 gives cells of (120 - 12) / 4 = 27 pixels, the
    // preset's 2 gives 28.5. The sample photo is asked for once, here, and appears when it
    // arrives.
    explicit WatermarkPreview(bool preset) : _gap(preset ? 2 : 4)
    {
        setFixedSize(kSide, kSide);
        _fetch(MyStrings::cdnAddress(QStringLiteral("image/cell.jpg")), &_cell, &_cellSource);
    }

    // Called on each refresh, so the image is loaded again only when the source differs; a new
    // placement or opacity just repaints.
    void showMark(const QString &source, int type, int opacity)
    {
        _type = type;
        // QPainter takes an opacity from 0 to 1, and paintEvent divides this by 100.
        _opacity = std::clamp(opacity, 0, 100);
        if (source != _markSource) {
            // The old mark goes first, so a slow or failed download shows the photo with no mark
            // instead of the previous one.
            _mark = QImage();
            if (QFileInfo(source).isAbsolute()) {
                // Changing _markSource also makes a download still running for an earlier address
                // drop its answer in _fetch.
                _markSource = source;
                _mark = QImage(source);
            } else {
                _fetch(source, &_mark, &_markSource);
            }
        }
        update();
    }
    // The source asked for last, even while its download is running or after it has failed.
    QString source() const { return _markSource; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        p.setClipPath(clip);
        p.fillRect(rect(), Theme::surfaceRaised());
        if (!_cell.isNull()) {
            // Cropped to fill the square.
            const QSize scaled = _cell.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            // A 300 by 200 photo scales to 180 by 120 and is drawn from x = -30, losing 30 pixels
            // on either side.
            p.drawImage(QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled), _cell);
        }
        // Painted before the opacity is set below, so the darkening stays the same whatever the
        // mark's opacity.
        p.fillRect(rect(), QColor(0, 0, 0, 128));
        if (_mark.isNull())
            return;
        p.setOpacity(_opacity / 100.0);
        // Type 2 is the id of the tiled radio button. Other values draw the mark once, in a 90
        // pixel box starting at (120 - 90) / 2 = 15.
        if (_type == 2)
            _paintTiled(p);
        else
            p.drawImage(_fit(QRectF((kSide - 90) / 2.0, (kSide - 90) / 2.0, 90, 90)), _mark);
    }

private:
    // The largest rectangle with the mark's proportions inside the box, centred. A 200 by 100 mark
    // in the 90 pixel box at (15, 15) becomes 90 by 45 and starts at y = 37.5. paintEvent has
    // already ruled out a null mark.
    QRectF _fit(const QRectF &box) const
    {
        const QSizeF scaled = QSizeF(_mark.size()).scaled(box.size(), Qt::KeepAspectRatio);
        return QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                      scaled.height());
    }

    void _paintTiled(QPainter &p) const
    {
        // 20 copies four to a row in square cells, each turned about its
        // centre, the whole grid scaled by 1.5 about the centre.
        const qreal cell = (kSide - 3.0 * _gap) / 4;
        // Twenty copies, four to a row, make five rows: with a gap of 4 the grid is 5 * 27 + 16 =
        // 151 high, more than the preview's 120.
        const qreal gridHeight = 5 * cell + 4.0 * _gap;
        // The last transform acts on the drawing first: the grid's centre moves to the origin, is
        // scaled there and then lands on the preview's centre. A grid of 120 by 151 grows to 180
        // by 226.5, and what runs past the edges is cut by the clip set in paintEvent.
        p.translate(kSide / 2.0, kSide / 2.0);
        p.scale(1.5, 1.5);
        p.translate(-kSide / 2.0, -gridHeight / 2);
        for (int i = 0; i < 20; ++i) {
            const QRectF box((i % 4) * (cell + _gap), (i / 4) * (cell + _gap), cell, cell);
            // Saved and restored for each copy, or the turns would add up from one to the next.
            p.save();
            p.translate(box.center());
            // QPainter wants degrees: 0.75 radians is about 43, and the minus sign turns the copy
            // anticlockwise.
            p.rotate(-0.75 * 180 / M_PI);
            p.translate(-box.center());
            // Two pixels come off the left and right, so a 27 pixel cell leaves 23 for the width
            // of the mark.
            p.drawImage(_fit(box.adjusted(2, 0, -2, 0)), _mark);
            p.restore();
        }
    }

    // Loads an image from an address into one of the image members. The address is noted in source
    // before the request and compared in the answer: if B replaces A while A is loading, A's late
    // answer is dropped. Both pointers are written to after this call has returned, so they must
    // point at members of this widget and not at locals.
    void _fetch(const QString &url, QImage *into, QString *source)
    {
        *source = url;
        if (url.isEmpty())
            return;
        CustomCacheManager::instance().getFile(url, this, [this, url, into, source](const CachedFile &file) {
            // After a failure the address stays in source, so showMark does not ask again until a
            // different one is wanted.
            if (*source != url || !file.ok())
                return;
            QImage image;
            // The answer may hold the bytes themselves; without them the image is read from the
            // file at its path.
            if (!file.bytes.isEmpty())
                image.loadFromData(file.bytes);
            else
                image.load(file.path);
            *into = image;
            // The repaint that showMark asked for may have happened before the image was there.
            update();
        });
    }

    int _gap;
    int _type = 1;
    int _opacity = 30;
    QImage _cell;
    QString _cellSource;
    QImage _mark;
    QString _markSource;
};

namespace {

// Each %1 becomes the same indent, made of non-breaking spaces because rich text would collapse
// ordinary ones.
QString rightsCaptureTooltip()
{
    const QString indent = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
    return QStringLiteral("<span style=\"font-size:14px\">因安卓与苹果在系统层面的差异，截图保护的机制也有所不同:</span>"
                          "<br>·使用Android手机时:"
                          "<br>%1截图：无法截图，小程序会提示：被截图的页面为隐私页面且不允许截图。"
                          "<br>%1录屏：可以录屏，但录得的视频始终为黑屏，不会呈现任何内容。"
                          "<br>·使用iOS手机时:"
                          "<br>%1截图：第一次截图会弹框警告，再次出现截图行为时，项目将被锁定且无法继续选片及其他任何操作（除非由摄影师在后台进行解锁）。"
                          "<br>%1录屏：与截图表现一致。")
        .arg(indent);
}

QRadioButton *rightsRadio(const QString &text, const QString &name)
{
    auto *radio = new QRadioButton(text);
    radio->setObjectName(name);
    radio->setFont(Theme::font(13));
    radio->setCursor(Qt::PointingHandCursor);
    // The disabled rule comes last: the selectors weigh the same, so the later one wins and a
    // checked button still greys out when locked.
    radio->setStyleSheet(QStringLiteral("QRadioButton { color: %1; } QRadioButton:checked { color: %2; }"
                                        "QRadioButton:disabled { color: %3; }")
                             .arg(Theme::css(Theme::faintText()), Theme::css(Theme::text()),
                                  Theme::css(Theme::disabledText())));
    return radio;
}

} // namespace

// Whole division makes 199999 bytes count as 199 and pass, while 200000 counts as 200 and is
// refused. The sign is tested separately because -1 / 1000 is 0 and would pass.
bool RightsSetting::watermarkSizeAllowed(qint64 bytes)
{
    return bytes >= 0 && bytes / 1000 < 200;
}

// The controls must exist before the signal is connected and _refresh runs, since _refresh uses
// nearly all of them without a null check. With no controller they are built but never filled.
RightsSetting::RightsSetting(SettingStateController *controller, QWidget *parent) : QWidget(parent), _c(controller)
{
    setObjectName(QStringLiteral("rightsSetting"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 24, 30, 24);
    column->setSpacing(22);
    column->addWidget(_buildPassword());
    column->addWidget(_buildLimit());
    column->addWidget(_buildWatermark());
    column->addWidget(_buildCapture());
    column->addStretch(1);
    if (_c)
        connect(_c, &SettingStateController::stateChanged, this, &RightsSetting::_refresh);
    _refresh();
}

QWidget *RightsSetting::_buildPassword()
{
    const bool preset = _c && _c->isPreset();
    QVBoxLayout *column = nullptr;
    QWidget *box = SettingForm::group(10, &column);
    _pwd = preset ? new SettingSwitch(QStringLiteral("需要，创建项目时默认一个随机密码"), QStringLiteral("不需要"))
                  : new SettingSwitch;
    _pwd->setObjectName(QStringLiteral("pwdSwitch"));
    column->addWidget(
        SettingForm::heading(preset ? QStringLiteral("选片是否需要密码") : QStringLiteral("选片密码"), {}, _pwd));
    connect(_pwd, &SettingSwitch::requested, this, [this](bool on) {
        if (_c)
            _c->setFlag(&SettingState::pwdCheck, on);
    });
    _lockable << _pwd;
    // A preset has only the switch, so _pwdBlock, _pwdBox and _random stay null there; _refresh
    // and callers of pwdBox() must allow for that.
    if (preset)
        return box;
    _pwdBlock = new QWidget;
    auto *inner = new QVBoxLayout(_pwdBlock);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(8);
    _pwdBox = new SettingBox(QStringLiteral("请输入选片密码"), {}, 20);
    _pwdBox->setObjectName(QStringLiteral("pwdBox"));
    _pwdBox->setFixedWidth(320);
    auto *random = new QPushButton(QStringLiteral("随机生成"));
    random->setObjectName(QStringLiteral("randomPwdButton"));
    random->setCursor(Qt::PointingHandCursor);
    random->setFont(Theme::font(13));
    random->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; padding: 0 8px; }"
                                         "QPushButton:disabled { color: %2; }")
                              .arg(Theme::css(Theme::accent()), Theme::css(Theme::disabledText())));
    _pwdBox->addTrailing(random);
    _random = random;
    inner->addWidget(_pwdBox);
    QLabel *passwordNote = Theme::label(QStringLiteral("* 客户需要先输入密码才能选片"), 12, Theme::whiteAt(0.45));
    passwordNote->setWordWrap(true);
    inner->addWidget(passwordNote);
    column->addWidget(_pwdBlock);
    connect(_pwdBox, &SettingBox::edited, this, [this](const QString &text) {
        if (_c)
            _c->setText(&SettingState::pwd, text);
    });
    connect(random, &QPushButton::clicked, this, [this] { randomPassword(); });
    _lockable << _pwdBox << random;
    return box;
}

QWidget *RightsSetting::_buildLimit()
{
    QVBoxLayout *column = nullptr;
    QWidget *box = SettingForm::group(10, &column);
    _limit = new SettingSwitch;
    _limit->setObjectName(QStringLiteral("limitSwitch"));
    column->addWidget(SettingForm::heading(QStringLiteral("限制选片人数"), {}, _limit));
    _limitBox = new SettingBox(QStringLiteral("请输入最大选片的人数"), QStringLiteral("人"), 20);
    _limitBox->setObjectName(QStringLiteral("limitBox"));
    _limitBox->setFixedWidth(320);
    column->addWidget(_limitBox);
    connect(_limit, &SettingSwitch::requested, this, [this](bool on) {
        if (_c)
            _c->setFlag(&SettingState::limitCheck, on);
    });
    // The filtered text is put back into the box as well as stored, so rejected input disappears
    // at once. This does not loop: edited comes from textEdited, which a programmatic setText does
    // not emit.
    connect(_limitBox, &SettingBox::edited, this, [this](const QString &text) {
        const QString kept = SettingText::limitFilter(text);
        _limitBox->setValue(kept);
        if (_c)
            _c->setText(&SettingState::limit, kept);
    });
    _lockable << _limit << _limitBox;
    return box;
}

QWidget *RightsSetting::_buildWatermark()
{
    QVBoxLayout *column = nullptr;
    QWidget *box = SettingForm::group(12, &column);
    _watermark = new SettingSwitch;
    _watermark->setObjectName(QStringLiteral("watermarkSwitch"));
    column->addWidget(SettingForm::heading(QStringLiteral("水印设置"), {}, _watermark));

    _markBlock = new QWidget;
    _markBlock->setObjectName(QStringLiteral("watermarkBlock"));
    auto *row = new QHBoxLayout(_markBlock);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    _preview = new WatermarkPreview(_c && _c->isPreset());
    _preview->setObjectName(QStringLiteral("watermarkPreview"));
    row->addWidget(_preview, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(12);

    auto *placement = new QHBoxLayout;
    placement->setSpacing(16);
    placement->addWidget(Theme::label(QStringLiteral("分布"), 13, Theme::whiteAt(0.85)));
    _centred = rightsRadio(QStringLiteral("居中"), QStringLiteral("centredRadio"));
    _tiled = rightsRadio(QStringLiteral("平铺"), QStringLiteral("tiledRadio"));
    auto *group = new QButtonGroup(this);
    // The ids are the values stored in watermarkType: 1 for centred, 2 for tiled.
    group->addButton(_centred, 1);
    group->addButton(_tiled, 2);
    placement->addWidget(_centred);
    placement->addWidget(_tiled);
    placement->addStretch(1);
    lines->addLayout(placement);

    auto *opacity = new QHBoxLayout;
    opacity->setSpacing(12);
    opacity->addWidget(Theme::label(QStringLiteral("不透明度"), 13, Theme::whiteAt(0.85)));
    _slider = new QSlider(Qt::Horizontal);
    _slider->setObjectName(QStringLiteral("opacitySlider"));
    _slider->setRange(0, 100);
    _slider->setFixedWidth(160);
    opacity->addWidget(_slider);
    _opacityBox = new MyNumTextBox(30, [this](int value) {
        if (_c)
            _c->setNumber(&SettingState::watermarkOpacity, value);
    });
    _opacityBox->setObjectName(QStringLiteral("opacityBox"));
    opacity->addWidget(_opacityBox);
    opacity->addStretch(1);
    lines->addLayout(opacity);

    auto *custom = new QHBoxLayout;
    custom->setSpacing(6);
    _custom = new QPushButton(QStringLiteral("自定义水印"));
    _custom->setObjectName(QStringLiteral("customWatermarkButton"));
    _custom->setCursor(Qt::PointingHandCursor);
    custom->addWidget(_custom);
    QLabel *customNote = Theme::label(QStringLiteral("（支持PNG格式，大小不超过200K）"), 12, Theme::whiteAt(0.45));
    customNote->setWordWrap(true);
    custom->addWidget(customNote);
    custom->addStretch(1);
    lines->addLayout(custom);
    lines->addStretch(1);
    row->addLayout(lines, 1);
    column->addWidget(_markBlock);

    // The switch goes through changeMarkCheck, not setFlag like the password and limit switches,
    // and tests the lock here before calling it.
    connect(_watermark, &SettingSwitch::requested, this, [this](bool on) {
        if (_c && !_c->isLocked())
            _c->changeMarkCheck(on);
    });
    // idClicked fires for clicks only, so the setChecked calls in _refresh do not write the type
    // back to the controller.
    connect(group, &QButtonGroup::idClicked, this, [this](int type) {
        if (_c)
            _c->setNumber(&SettingState::watermarkType, type);
    });
    // Unlike idClicked, valueChanged also fires when code moves the slider, which is why _refresh
    // blocks the slider's signals.
    connect(_slider, &QSlider::valueChanged, this, [this](int value) {
        if (_c)
            _c->setNumber(&SettingState::watermarkOpacity, value);
    });
    connect(_custom, &QPushButton::clicked, this, [this] { chooseWatermark(); });
    _lockable << _watermark << _centred << _tiled << _slider << _opacityBox << _custom;
    return box;
}

QWidget *RightsSetting::_buildCapture()
{
    QVBoxLayout *column = nullptr;
    QWidget *box = SettingForm::group(10, &column);
    _capture = new SettingSwitch;
    _capture->setObjectName(QStringLiteral("captureSwitch"));
    column->addWidget(SettingForm::heading(QStringLiteral("截图/录屏保护"), {}, _capture));
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    QLabel *note = Theme::label(QStringLiteral("*开启后，客户违规截图/录屏来获取照片资源时会触发截图保护机制"), 12,
                                Theme::whiteAt(0.45));
    row->addWidget(note);
    auto *details = new SettingLink(QStringLiteral("详细说明"), Theme::accent(), 12);
    details->setObjectName(QStringLiteral("captureDetails"));
    details->setToolTip(rightsCaptureTooltip());
    row->addWidget(details);
    row->addStretch(1);
    column->addLayout(row);
    connect(_capture, &SettingSwitch::requested, this, [this](bool on) { setCapture(on); });
    _lockable << _capture;
    return box;
}

// Only the state is changed; the box gets the new password from it in _refresh.
void RightsSetting::randomPassword()
{
    if (!_c || _c->isLocked())
        return;
    _c->setText(&SettingState::pwd, SettingStateController::genDnPwd());
}

// Turning the protection on takes effect directly, while turning it off waits for the confirmation
// and leaves the state alone until then.
void RightsSetting::setCapture(bool on)
{
    if (!_c || _c->isLocked())
        return;
    if (on) {
        _c->setFlag(&SettingState::captureCheck, true);
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("关闭后，将无法防止客户截图/录屏您的照片，无法保护您的版权。");
    // The callback holds the controller weakly and not this section, so it still works if the
    // section has gone and does nothing if the controller has.
    QPointer<SettingStateController> controller(_c);
    options.callback = [controller] {
        // The lock is tested again because the state may have changed while the dialog was open.
        if (controller && !controller->isLocked())
            controller->setFlag(&SettingState::captureCheck, false);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("是否确认关闭截图保护？"), std::move(options));
}

// Does nothing when locked or when the platform offers no file dialogs.
void RightsSetting::chooseWatermark()
{
    if (!_c || _c->isLocked())
        return;
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.multiple = false;
    // The jpg and png endings are offered either way; the controller's answer only adds jpeg.
    options.filters = {{QStringLiteral("images"),
                        _c->offersJpegWatermark()
                                       ? QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}
                                       : QStringList{QStringLiteral("jpg"), QStringLiteral("png")}}};
    QPointer<RightsSetting> self(this);
    dialogs->openFiles(options, this, [self](const QStringList &paths) {
        // The list is empty when nothing was picked, and the section may have been destroyed while
        // the dialog was open.
        if (self && !paths.isEmpty())
            self->takeWatermarkFile(paths.first());
    });
}

// Tests the lock itself, since it runs after the file dialog and the state may have been locked in
// the meantime.
void RightsSetting::takeWatermarkFile(const QString &path)
{
    if (!_c || _c->isLocked())
        return;
    const QFileInfo file(path);
    // isFile is needed beside the size test: QFileInfo reports a size of 0 for a missing file,
    // which would pass as small enough.
    if (!file.isFile() || !watermarkSizeAllowed(file.size())) {
        ViewUtil::showInfoBar(this, QStringLiteral("水印大小不能超过200K"));
        return;
    }
    _c->uploadWatermark(file.absoluteFilePath());
}

QString RightsSetting::previewSource() const
{
    return _preview->source();
}

// Copies the whole state into the controls. It runs on every state change, including those the
// controls cause, so setting a control here must not send a fresh edit to the controller.
void RightsSetting::_refresh()
{
    if (!_c)
        return;
    const SettingState &state = _c->state();
    const bool locked = _c->isLocked();
    for (QWidget *widget : std::as_const(_lockable))
        widget->setEnabled(!locked);
    _pwd->setOn(state.pwdCheck);
    if (_pwdBlock) {
        _pwdBlock->setVisible(state.pwdCheck);
        _pwdBox->setValue(state.pwd);
    }
    _limit->setOn(state.limitCheck);
    _limitBox->setVisible(state.limitCheck);
    _limitBox->setValue(state.limit);
    _watermark->setOn(state.watermarkCheck);
    _markBlock->setVisible(state.watermarkCheck);
    // The button group is exclusive, so unchecking the checked button has no effect by itself;
    // checking the other one is what moves the mark. One of these two lines always checks a
    // button, so the pair ends up right in both directions.
    _centred->setChecked(state.watermarkType != 2);
    _tiled->setChecked(state.watermarkType == 2);
    {
        // Without the blocker, setting the slider would call setNumber from inside the handling of
        // a state change.
        const QSignalBlocker blocker(_slider);
        _slider->setValue(state.watermarkOpacity);
    }
    _opacityBox->setValue(state.watermarkOpacity);
    _capture->setOn(state.captureCheck);
    // A picked file shows at once; otherwise the saved watermark, else the
    // default one, as a thumbnail.
    const QString source = !state.watermarkFile.isEmpty()
                               ? state.watermarkFile
                               : CommonUtil::scaleImage(_c->savedWatermarkUrl(), 200);
    _preview->showMark(source, state.watermarkType, state.watermarkOpacity);
}

} // namespace vantrel
