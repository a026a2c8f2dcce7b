#pragma once

#include "model/combo_spec.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vantrel {

class ComboDetailController;

// The dialogs that edit a package's option groups (size, style, ...) and their values.
class ComboSpecDialogs
{
public:
    // "添加「title」规格" / "编辑「title」规格": one box, or for a photo count
    // the drafts and the finals; closes with the value text.
    static DialogHandle openValue(QWidget *context, const ComboSpec &spec, const std::optional<QString> &value,
                                  std::function<void(const QString &text)> done);
    // The checks of a photo-count value: the text to keep, or the message.
    struct CountAnswer
    {
        QString text;
        QString error;
    };
    static CountAnswer countValue(const QString &drafts, const QString &finals);
    // "添加规格项": the studio's option groups not chosen yet, and "+ 自定义".
    static DialogHandle openSelector(QWidget *context, ComboDetailController *controller,
                                     std::function<void(const ComboSpec &spec)> done);
    // "自定义规格项": a name of at most 8 characters, trimmed.
    static DialogHandle openSpecName(QWidget *context, const QString &initial,
                                     std::function<void(const QString &name)> done);
    static QString keptSpecName(const QString &typed);
};

} // namespace vantrel
