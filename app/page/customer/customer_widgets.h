#pragma once

#include "service/write.h"
#include "widget/theme.h"

#include <QColor>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace vantrel {

// The small pieces the customer screens build alike.
// A button 34 pixels high; the accent one filled green with black text.
QPushButton *customerButton(const QString &text, bool accent, QWidget *parent);
// A flat accent-coloured text link.
QPushButton *customerLink(const QString &text, QWidget *parent);


// The small controls every customer screen draws alike.
class CustomerWidgets
{
public:
    // A form row's right-aligned label, with a red "*" when required.
    static QLabel *rowLabel(const QString &text, bool required, QWidget *parent, int width);
    // An accent, underlined link of a row.
    static QPushButton *link(const QString &text, QWidget *parent);
    // The accent button of a dialog ("保存", "确定").
    static QPushButton *accentButton(const QString &text, QWidget *parent);
    // "取消" and the accent button, centred under a dialog's form.
    static QHBoxLayout *dialogButtons(const QString &confirmText, QWidget *parent, QPushButton **cancel,
                                      QPushButton **confirm);
    // A dialog's write has ended: `okText` on the dialog when the backend
    // answered that it did it (every other ending the write has told);
    // true when the backend holds it, so the dialog may close.
    static bool saved(QWidget *dialog, WriteEnding ending, const QString &okText = QStringLiteral("成功"));
};

} // namespace vantrel
