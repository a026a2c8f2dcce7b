#pragma once

#include "widget/dialog_handle.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class QWidget;

namespace vantrel {

// "设置可选照片张数": the number of photos a customer picks free of charge,
// asked before a project (kind 1) or a group project (kind 2) without one
// is sent. Digits only, at most 8; "生成选片小程序" closes with the number
// (0 included) and refuses an empty box; the link "超出可选张数后，客人需要加片？"
// closes with nothing and opens the target's picking settings (a group's
// through `groupSettings`, which its screen gives).
class SetBasicNumDialog
{
public:
    enum Kind { project = 1, group = 2 };
    static constexpr int kMaxLength = 8;
    static constexpr int kWidth = 368;

    using Answer = std::function<void(std::optional<qint64> count)>;

    static DialogHandle open(QWidget *context, qint64 targetId, int kind, Answer done,
                             std::function<void()> groupSettings = {});
    static QString objectName();
};

// "温馨提示" before sending with unsaved settings: "继续" answers true and
// leaves the edits unsaved; "保存并继续" saves first and answers true only
// once the save has worked (a failed save leaves the dialog open). Any
// other closing answers false.
class UnSavedTipsDialog
{
public:
    static DialogHandle open(QWidget *context, qint64 projectId, std::function<void(bool go)> done);
    static QString objectName();
};

} // namespace vantrel
