#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace vantrel {

class MyNumTextBox;
class SettingBox;
class SettingStateController;
class SettingSwitch;
class WatermarkPreview;

// "安全设置": the picking password, the limit on pickers, the watermark
// (placement, opacity, a custom image put into cloud storage when picked)
// and the screenshot protection. One section for a project's pane and the
// preset dialog; in the pane every control is disabled once the customer
// has submitted.
class RightsSetting : public QWidget
{
    Q_OBJECT
public:
    // Files from this many bytes on are refused as watermarks.
    static constexpr qint64 kWatermarkLimitBytes = 200000;

    RightsSetting(SettingStateController *controller, QWidget *parent = nullptr);

    // Whether a file of that many bytes may become the watermark: its length
    // in thousands of bytes, cut to a whole number, is below 200.
    static bool watermarkSizeAllowed(qint64 bytes);

    // What the controls do.
    void chooseWatermark();
    // Checks the picked file's size, then hands it to the upload.
    void takeWatermarkFile(const QString &path);
    void setCapture(bool on);
    void randomPassword();

    SettingSwitch *pwdSwitch() const { return _pwd; }
    SettingBox *pwdBox() const { return _pwdBox; }
    SettingSwitch *limitSwitch() const { return _limit; }
    SettingBox *limitBox() const { return _limitBox; }
    SettingSwitch *watermarkSwitch() const { return _watermark; }
    QWidget *watermarkBlock() const { return _markBlock; }
    QRadioButton *centredRadio() const { return _centred; }
    QRadioButton *tiledRadio() const { return _tiled; }
    QSlider *opacitySlider() const { return _slider; }
    MyNumTextBox *opacityBox() const { return _opacityBox; }
    QPushButton *customButton() const { return _custom; }
    SettingSwitch *captureSwitch() const { return _capture; }
    // The picture the preview shows as the watermark: a local file or an address.
    QString previewSource() const;

private:
    QWidget *_buildPassword();
    QWidget *_buildLimit();
    QWidget *_buildWatermark();
    QWidget *_buildCapture();
    void _refresh();

    QPointer<SettingStateController> _c;
    SettingSwitch *_pwd = nullptr;
    QWidget *_pwdBlock = nullptr;
    SettingBox *_pwdBox = nullptr;
    QAbstractButton *_random = nullptr;
    SettingSwitch *_limit = nullptr;
    SettingBox *_limitBox = nullptr;
    SettingSwitch *_watermark = nullptr;
    QWidget *_markBlock = nullptr;
    WatermarkPreview *_preview = nullptr;
    QRadioButton *_centred = nullptr;
    QRadioButton *_tiled = nullptr;
    QSlider *_slider = nullptr;
    MyNumTextBox *_opacityBox = nullptr;
    QPushButton *_custom = nullptr;
    SettingSwitch *_capture = nullptr;
    QList<QWidget *> _lockable;
};

} // namespace vantrel
