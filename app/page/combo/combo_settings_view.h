#pragma once

#include <QWidget>

namespace vantrel {

class ComboDetailController;

// The package editor's form: basic information, specifications, services
// and settings, in one scrolling column of cards.
class ComboSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit ComboSettingsView(qint64 comboId, QWidget *parent = nullptr);
    ~ComboSettingsView() override;

    void setExpanded(bool expanded);
    ComboDetailController *controller() const;

private:
    qint64 _comboId;
    bool _expanded = false;
};

} // namespace vantrel
