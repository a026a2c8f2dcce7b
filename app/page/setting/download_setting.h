#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vantrel {

class SettingBox;
class SettingStateController;
class SettingSwitch;

// "交付设置": the retouched/negative comparison, when and for what fee the
// retouched photos may be downloaded, and whether, when, how and at what
// price the negatives may be. Serves a project's pane (net-disk link or
// direct download) and the preset dialog (direct download only). The
// controls are built once and follow the controller's state in place; this
// section stays editable after the customer has submitted.
class DownloadSetting : public QWidget
{
    Q_OBJECT
public:
    // The negative timing codes of the drop-down, 0 for "不允许下载".
    static const QList<int> &negativeTimings();
    // The help article on negative downloads that "底片下载示例" opens.
    static QString helpAddress();

    DownloadSetting(SettingStateController *controller, QWidget *parent = nullptr);
    ~DownloadSetting() override;

    // The controls, for the pane and the tests.
    SettingSwitch *contrastSwitch() const { return _contrast; }
    QComboBox *finalTimingBox() const { return _finalTiming; }
    SettingBox *finalPriceBox() const { return _finalPrice; }
    QComboBox *negativeTimingBox() const { return _negativeTiming; }
    QRadioButton *wayRadio(int way) const { return way == 1 ? _wayNetDisk : _wayDirect; }
    QPlainTextEdit *shareBox() const { return _share; }
    QComboBox *rangeBox() const { return _range; }
    SettingBox *passwordBox() const { return _password; }
    QPushButton *randomButton() const { return _random; }
    SettingBox *freeCountBox() const { return _freeCount; }
    SettingBox *unitPriceBox() const { return _unitPrice; }
    SettingBox *packPriceBox() const { return _packPrice; }
    QComboBox *vendorBox() const { return _vendor; }
    SettingBox *linkBox() const { return _link; }
    SettingBox *codeBox() const { return _code; }
    // The rows by their label ("下载方式：", "网盘厂商：", ...), shown or not.
    bool showsRow(const QString &label) const;

    // What the drop-downs and radios do when chosen.
    void chooseNegativeTiming(int code);
    void chooseRange(int range);
    void chooseWay(int way);
    // The share-link box's text changed: the link and code are recognised.
    void recogniseShareText(const QString &text);

private:
    void _buildRetouched(QVBoxLayout *column, bool preset);
    QVBoxLayout *_buildNegatives(QVBoxLayout *column);
    void _buildWay(QVBoxLayout *on);
    void _buildCharge(QVBoxLayout *on, bool preset);
    void _buildNetDisk(QVBoxLayout *on);
    void _sync();
    QWidget *_row(const QString &label, QWidget *field, int indent = 20);

    QPointer<SettingStateController> _controller;
    SettingSwitch *_contrast = nullptr;
    QComboBox *_finalTiming = nullptr;
    SettingBox *_finalPrice = nullptr;
    QComboBox *_negativeTiming = nullptr;
    QWidget *_onBlock = nullptr;
    QRadioButton *_wayNetDisk = nullptr;
    QRadioButton *_wayDirect = nullptr;
    QPlainTextEdit *_share = nullptr;
    QComboBox *_range = nullptr;
    SettingBox *_password = nullptr;
    QPushButton *_random = nullptr;
    SettingBox *_freeCount = nullptr;
    SettingBox *_unitPrice = nullptr;
    SettingBox *_packPrice = nullptr;
    QComboBox *_vendor = nullptr;
    SettingBox *_link = nullptr;
    SettingBox *_code = nullptr;
    QHash<QString, QWidget *> _rows;
    QWidget *_netDiskBlock = nullptr;
};

} // namespace vantrel
