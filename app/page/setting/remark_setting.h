#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace vantrel {

class FlowLayout;
class SettingStateController;
class SettingSwitch;

// "标签备注": whether customers may write a retouching remark and tag
// photos, and the picking tags (chips with their required counts). A
// project's pane disables it all once the customer has submitted.
class RemarkSetting : public QWidget
{
    Q_OBJECT
public:
    RemarkSetting(SettingStateController *controller, QWidget *parent = nullptr);

    // Opens the tag dialog; its answer is appended (a count below 1 is
    // stored as none).
    void addTag();
    // Asks, then removes the tag at the index (that entry only).
    void removeTag(int index);
    // What the tag dialog's answer does.
    void appendTag(const QString &name, qint64 count);

    SettingSwitch *remarkSwitch() const { return _remark; }
    SettingSwitch *tagsSwitch() const { return _tags; }
    QLabel *remarkNote() const { return _note; }
    QWidget *addButton() const { return _add; }
    QList<QWidget *> chips() const { return _chipWidgets; }

private:
    void _refresh();
    void _showTags();

    QPointer<SettingStateController> _c;
    SettingSwitch *_remark;
    SettingSwitch *_tags;
    QLabel *_note;
    QWidget *_tagBox;
    FlowLayout *_flow;
    QWidget *_add = nullptr;
    QList<QWidget *> _chipWidgets;
    QStringList _shownTags;
    bool _shownLocked = false;
};

} // namespace vantrel
