#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace vantrel {

class MacButtons;

// The home page's title bar: the window circles, the logo, the side-pane
// switcher, the drag area, and the shortcuts (update, customer service,
// mobile app, settings). It keeps no state: the page tells it what to show
// and acts on its signals.
class HomeTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit HomeTitleBar(QWidget *parent = nullptr);

    // The switcher's glyph: the pane is open or compact.
    void setDrawerOpen(bool open);
    // The update button, with the new version's name; hidden with an empty name.
    void setUpdate(bool available, const QString &versionName);

    MacButtons *macButtons() const { return _mac; }
    QAbstractButton *sidebarSwitcher() const { return _switcher; }
    QAbstractButton *updateButton() const { return _update; }
    QAbstractButton *serviceButton() const { return _service; }
    QAbstractButton *mobileButton() const { return _mobile; }
    QAbstractButton *settingsButton() const { return _settings; }
    bool showsDrawerOpen() const { return _drawerOpen; }

signals:
    void sidebarSwitched();
    void updatePressed();
    void servicePressed();
    void mobilePressed();
    void settingsPressed();

private:
    MacButtons *_mac;
    QAbstractButton *_switcher;
    QAbstractButton *_update;
    QAbstractButton *_service;
    QAbstractButton *_mobile;
    QAbstractButton *_settings;
    bool _drawerOpen = true;
};

} // namespace vantrel
