#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class SettingBox;
class SettingCheckBox;
class SettingStateController;
class SettingSwitch;
class PhotosPack;

// "选片设置": the picking deadline, who may submit, the free count, extra
// photos and the photo packs. One section for a project's pane (deadline
// date and time) and the preset dialog (deadline in days). It holds no state:
// every control shows an item of the controller's state and is updated in
// place when the state changes, so a box keeps its focus while typed in.
// After the customer has submitted (project status above 2) the controls
// are disabled and the pack actions refused.
class BaseSetting : public QWidget
{
    Q_OBJECT
public:
    BaseSetting(SettingStateController *controller, QWidget *parent = nullptr);

    // The days box of the preset: the text while it is a whole number from
    // 1 upward without a leading zero, else nothing.
    static QString daysFilter(const QString &text);

    // What the controls do (the tests press them through these too).
    void chooseSubmitWho(int who);
    void addPack();
    void editPack(int index);
    void toggleRecommend(int index);
    void removePack(int index);
    void openDatePicker();
    void openTimePicker();

    SettingSwitch *deadlineSwitch() const { return _deadline; }
    SettingSwitch *addSwitch() const { return _add; }
    SettingBox *basicBox() const { return _basic; }
    SettingBox *extraPriceBox() const { return _extra; }
    SettingBox *dateBox() const { return _date; }
    SettingBox *timeBox() const { return _time; }
    SettingBox *daysBox() const { return _days; }
    SettingCheckBox *canApplyCheck() const { return _canApply; }
    SettingCheckBox *packMultipleCheck() const { return _packMultiple; }
    QWidget *submitChooser() const { return _submit; }
    QString submitText() const;
    QWidget *packBlock() const { return _packBlock; }
    QWidget *deadlineRow() const { return _deadlineRow; }
    int packCards() const { return int(_shownPacks.size()); }

private:
    QWidget *_buildDeadline();
    QWidget *_buildSubmit();
    QWidget *_buildPackBlock();
    void _refresh();
    void _showPacks(const QList<PhotosPack> &packs);
    bool _refusedWhenLocked();
    void _putPack(int index, const PhotosPack &pack);

    QPointer<SettingStateController> _c;
    SettingSwitch *_deadline = nullptr;
    QWidget *_deadlineRow = nullptr;
    SettingBox *_date = nullptr;
    SettingBox *_time = nullptr;
    SettingBox *_days = nullptr;
    QWidget *_submit = nullptr;
    QLabel *_submitTitle = nullptr;
    SettingCheckBox *_canApply = nullptr;
    SettingBox *_basic = nullptr;
    SettingSwitch *_add = nullptr;
    QWidget *_packBlock = nullptr;
    SettingBox *_extra = nullptr;
    SettingCheckBox *_packMultiple = nullptr;
    QVBoxLayout *_packList = nullptr;
    QStringList _shownPacks;
};

} // namespace vantrel
