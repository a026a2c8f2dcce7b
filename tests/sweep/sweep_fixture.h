#pragma once

// The whole application started in-process against the stand-in's demo
// studio, signed in, in a 1318 x 720 window: the screenshot sweep opens its
// panes, pages and dialogs through it and saves one picture of each into
// build/sweep/ (the names sort in the order they were taken), and checks of
// every dialog it opens what can be stated of any dialog (its frame has one
// close control; one that leaves the window is named on the output).

#include "support/standin_fixture.h"

#include "platform/platform_services.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class QAbstractItemView;

namespace vantrel {

class HomePage;
class OverlayHost;

namespace test {

class SweepFixture : public standin::StandInFixture
{
protected:
    enum class Account { owner, viewer };

    void SetUp() override;
    void TearDown() override;

    // Starts the application with the account signed in (as a past run
    // left it) and waits for the home page and its dashboard. `group`
    // heads the names of this case's pictures.
    void startSignedIn(Account account, const QString &group);

    // Waits until the stand-in has been quiet, no worker is busy and the
    // posted events ran: the screen shows what the answers brought.
    void settleScreen();
    // Saves the window as the user sees it: "<group>-<NN>-<name>.png".
    void shoot(const QString &name);

    QMainWindow *window() const { return _window; }
    HomePage *home() const;
    QWidget *topPage() const;
    OverlayHost *topHost() const;
    // The dialog on top of the top page, nullptr when none is open.
    QWidget *topDialog() const;

    // Chooses the home page's navigation entry of the label, as a click
    // on the side pane does, and waits for its pane.
    [[nodiscard]] bool showPane(const QString &label);

    // The visible widget of the topmost layer (the dialog on top, or the
    // page) that shows exactly the text: a button, a label, a tab.
    QWidget *findText(const QString &text, QWidget *root = nullptr) const;
    // Clicks what shows the text where the user would click it: the point
    // in its middle, delivered to the widget under that point.
    [[nodiscard]] bool clickText(const QString &text, QWidget *root = nullptr);
    void clickAt(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
    // The first visible item view under the root holding rows, and a click
    // on the middle of one of its rows.
    QAbstractItemView *firstItemView(QWidget *root, int minimumRows = 1) const;
    [[nodiscard]] bool clickItem(QAbstractItemView *view, int row, Qt::MouseButton button = Qt::LeftButton);

    // Runs `open`, waits for a new dialog (or flyout) on the top page,
    // shoots it and checks it, then closes it. False when none opened.
    [[nodiscard]] bool dialogShot(const QString &name, const std::function<void()> &open, bool closeAfter = true);
    // Runs `open`, waits for a new page on the router, shoots it. The page
    // stays; popPage() goes back.
    [[nodiscard]] bool pageShot(const QString &name, const std::function<void()> &open);
    [[nodiscard]] bool popPage();
    // Closes every dialog of the top page.
    void closeDialogs();

    // With VANTREL_SWEEP_DUMP set: prints the texts the top layer shows
    // (for finding what to click when a screen is added to the sweep).
    void dumpTexts(const QString &where) const;

    // What the sweep checks of every dialog it opened.
    void checkDialog(QWidget *dialog, const QString &name);

    PlatformServices services;

private:
    QTemporaryDir _home;
    QPointer<QMainWindow> _window = new QMainWindow;
    QString _group;
    int _shot = 0;
};

// The folder the pictures go to (made when missing).
QString sweepFolder();

// The close controls of a dialog's frame: the title bar's close button, the
// corner cross, a "×" or "✕" button in the header band.
int frameCloseControls(QWidget *dialog);
// The visible rectangle of a dialog's panel in the coordinates of the
// widget `in`.
QRect dialogPanelRect(QWidget *dialog, QWidget *in);

} // namespace test
} // namespace vantrel
