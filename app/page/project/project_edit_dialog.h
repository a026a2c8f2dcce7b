#pragma once

#include "widget/dialog_handle.h"

#include <QString>
#include <QVariant>

#include <functional>

class QLineEdit;
class QWidget;

namespace vantrel {

// "编辑项目名称": one box holding the current name (at most 20 characters,
// the name pattern's characters dropped as typed). "确定" closes with the
// trimmed name and refuses a blank one; "取消" closes without a value.
class ProjectEditDialog
{
public:
    static constexpr int kMaxLength = 20;
    static constexpr int kMaxWidth = 368;

    static DialogHandle open(QWidget *context, const QString &title,
                             std::function<void(const QVariant &result)> onClosed);
    // The same, where "确定" hands the trimmed name to `submit` and the
    // dialog stays, "确定" disabled, until `finish` says whether to close:
    // a rename refused or failed keeps the typed name.
    using Submit = std::function<void(const QString &name, std::function<void(bool close)> finish)>;
    static DialogHandle openSubmitting(QWidget *context, const QString &title, Submit submit);
    // The text with the name pattern's characters taken out.
    static QString filtered(const QString &text);
    // Makes the box drop the name pattern's characters as they are typed,
    // keeping the cursor where it was.
    static void filterAsTyped(QLineEdit *box);
    static QString objectName();

private:
    static DialogHandle _open(QWidget *context, const QString &title,
                              std::function<void(const QVariant &result)> onClosed, Submit submit);
};

} // namespace vantrel
