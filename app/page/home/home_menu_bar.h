#pragma once

#include <QMenuBar>

#include <functional>

namespace vantrel {

// The native menu bar while the home page is shown: "Vantrel", "窗口",
// "预设" and "帮助". Window items act on the page's window.
class HomeMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    // `openPreset` opens the preset dialog of the item's title.
    HomeMenuBar(QWidget *page, std::function<void(const QString &title)> openPreset, QWidget *parent = nullptr);

    // The item of the menu with that title (tests).
    QAction *item(const QString &menu, const QString &text) const;

    // "最大化": the window always ends maximised, also when it already was.
    static void maximizeAgain(QWidget *page);
    // "最小化": in full screen it only leaves full screen.
    static void minimizeOrLeaveFullScreen(QWidget *page);
};

} // namespace vantrel
