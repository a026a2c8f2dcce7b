#pragma once

#include "model/photog_mp.h"

#include <QWidget>

#include <optional>

namespace vantrel {

class ReadFailedView;
class ToggleSwitch;

// Message reminders through the WeChat official account: the switch, what
// the reminders are, and binding the account by QR code when the studio has
// not bound one yet. The switch shows the record as last read, never the
// click: it moves when a reload says so. After each switch the home page's
// copy of the record is reloaded, which the reminder notices follow.
class MessageSetting : public QWidget
{
    Q_OBJECT
public:
    explicit MessageSetting(QWidget *parent = nullptr);

    const std::optional<PhotogMp> &photogMp() const { return _photogMp; }
    ToggleSwitch *toggle() const { return _switch; }

    // Reads the record; a failed read keeps the one read before.
    void loadMp();
    void openMsg();
    void closeMsg();

signals:
    // A read of the record has landed (with or without one).
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _requested(bool on);
    void _redraw();
    static void _reloadHome();

    std::optional<PhotogMp> _photogMp;
    // A read has answered: the switch shows where it stands.
    bool _read = false;
    ToggleSwitch *_switch = nullptr;
    ReadFailedView *_failed = nullptr;
    // Only the latest read may land.
    quint64 _generation = 0;
};

} // namespace vantrel
