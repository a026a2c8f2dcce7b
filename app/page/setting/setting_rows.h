#pragma once

#include "controller/setting/setting_state.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QComboBox;
class QObject;
class QVBoxLayout;
class QWidget;

namespace vantrel {

class SettingBox;
class SettingStateController;

// The labelled rows of the delivery and music sections: a label of fixed
// width before its field, the drop-downs of codes, the money and count
// boxes, and the binding of a box to an item of the state.
class SettingRows
{
public:
    static constexpr int kLabelWidth = 84;
    static constexpr int kFieldWidth = 300;
    static constexpr int kSpacing = 14;

    // A scrolling column filling the host; the section adds its rows to it.
    static QVBoxLayout *scrollingColumn(QWidget *host);
    // The label, then the field; indented by `indent`.
    static QWidget *row(const QString &label, QWidget *field, int indent = 20);

    // A drop-down of texts, each with its code as the item's data.
    static QComboBox *codeBox(const QList<QPair<QString, int>> &items);
    // Shows the item of the code (nothing when it has none).
    static void showCode(QComboBox *box, int code);
    // A box prefixed "￥" taking digits and points, at most 5 characters.
    static SettingBox *moneyBox(const QString &placeholder);
    // A box of at most 5 digits with a suffix ("张").
    static SettingBox *digitsBox(const QString &placeholder, const QString &suffix);

    // Typing into the box stores its text in the field of the controller's
    // state (nothing once the controller has gone).
    static void bind(SettingBox *box, QObject *context, std::function<SettingStateController *()> controller,
                     QString SettingState::*field);
};

} // namespace vantrel
