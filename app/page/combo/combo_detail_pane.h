#pragma once

#include "main/event_bus.h"

#include <QWidget>

namespace vantrel {

class ComboPhoneView;
class ComboSettingsView;

// The editor's body: the phone preview beside the settings form. Narrow,
// the preview keeps its own width; widened ("comboExpandChanged"), the
// preview takes the room and the form is 630 pixels wide.
class ComboDetailPane : public QWidget
{
    Q_OBJECT
public:
    explicit ComboDetailPane(qint64 comboId, QWidget *parent = nullptr);
    ~ComboDetailPane() override;

    bool isExpanded() const { return _expanded; }
    ComboPhoneView *phone() const { return _phone; }
    ComboSettingsView *settings() const { return _settings; }

private:
    void _layout();

    qint64 _comboId;
    bool _expanded = false;
    EventBus::ListenerId _listener = 0;
    ComboPhoneView *_phone = nullptr;
    ComboSettingsView *_settings = nullptr;
};

} // namespace vantrel
