#pragma once

#include <QAbstractButton>

namespace vantrel {

// An on/off switch that shows a state it is given. A click does not flip
// it: it asks for the other state, and the owner sets what really holds.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    bool isOn() const { return _on; }
    void setOn(bool on);

    QSize sizeHint() const override { return {40, 20}; }

signals:
    void requested(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    bool _on = false;
};

} // namespace vantrel
