#pragma once

#include <QWidget>

class QPushButton;

namespace vantrel {

// The settings tab of presets: the entries to the picking, package and
// portfolio presets.
class PreSetting : public QWidget
{
    Q_OBJECT
public:
    explicit PreSetting(QWidget *parent = nullptr);

    QList<QPushButton *> buttons() const { return _buttons; }

private:
    QList<QPushButton *> _buttons;
};

} // namespace vantrel
