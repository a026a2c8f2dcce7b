#pragma once

#include "widget/dialog_handle.h"

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace vantrel {

// Stands in for a screen whose feature is not in this build yet: a small
// dialog with the screen's title. It closes without a result (tests close
// it through its handle with the result the real screen would give).
class ScreenPlaceholder
{
public:
    static DialogHandle open(QWidget *context, const QString &title,
                             std::function<void(const QVariant &result)> onClosed = {});
    // The object name of the placeholder dialogs, for finding them.
    static QString objectName();
};

} // namespace vantrel
