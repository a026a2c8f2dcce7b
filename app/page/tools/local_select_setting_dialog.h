#pragma once

#include "controller/tools/pick/local_select_setting.h"
#include "widget/dialog_handle.h"

#include <QWidget>

#include <functional>

class QLineEdit;

namespace vantrel {

class FlowLayout;
class ReadFailedView;
class ToggleSwitch;

// "本地选片设置": whether picking offers a retouching remark and tags, and
// which tags. Every change is stored at once under "localSelectSetting";
// until tags are stored they are the backend's defaults. The controls show
// once the record is known; a failed read of the defaults shows the failed
// state with "重新加载" in their place.
class LocalSelectSettingDialog : public QWidget
{
    Q_OBJECT
public:
    explicit LocalSelectSettingDialog(QWidget *parent = nullptr);

    static DialogHandle open(QWidget *context);

    const LocalSelectSetting &setting() const { return _setting; }
    ToggleSwitch *remarkSwitch() const { return _remark; }
    ToggleSwitch *tagsSwitch() const { return _tags; }
    ReadFailedView *failedView() const { return _failed; }
    // The switches and tags are shown: the record is known.
    bool showsControls() const;

    // The changes the controls make, each stored at once.
    void setRemarkOn(bool on);
    void setTagsOn(bool on);
    void removeTag(const QString &tag);
    void addTag(const QString &tag);

private:
    void _load();
    void _show();
    void _save();

    LocalSelectSetting _setting;
    bool _known = false; // a record was read
    QWidget *_controls = nullptr;
    ReadFailedView *_failed = nullptr;
    ToggleSwitch *_remark = nullptr;
    ToggleSwitch *_tags = nullptr;
    QWidget *_chips = nullptr;
    FlowLayout *_chipLayout = nullptr;
};

// "添加标签" of the pick settings: one line; "确定" hands on the name
// trimmed and cut to four characters, a blank one keeps the dialog open.
class LocalTagInput : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QString &tag)>;

    explicit LocalTagInput(Callback callback, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, Callback callback);

    QLineEdit *box() const { return _box; }
    bool confirm();

signals:
    void confirmed();

private:
    Callback _callback;
    QLineEdit *_box = nullptr;
};

} // namespace vantrel
