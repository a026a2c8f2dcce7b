#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

#include <QWidget>

namespace vantrel {

// Control of a top-level window: size, place, title, frame, state, system
// drag and the close request. It watches the window for state changes and
// intercepts its close events.
class WindowControl : public QObject
{
    Q_OBJECT
public:
    // Answers true to let the window close, false to keep it open (it may
    // ask the user and call closeWithoutAsking() later).
    using CloseHandler = std::function<bool()>;

    explicit WindowControl(QWidget *window, QObject *parent = nullptr);
    ~WindowControl() override;

    QWidget *window() const { return _window; }

    void setSize(const QSize &size);
    QSize size() const;
    void setMinimumSize(const QSize &size);
    QSize minimumSize() const;
    // Centres the window on its screen (the primary one before it is shown).
    void center();
    void setTitle(const QString &title);
    QString title() const;
    // Without the system title bar and its buttons: the application draws its own.
    void setFrameless(bool frameless);
    bool isFrameless() const;

    void show();
    void focus();
    bool isFocused() const;
    void maximize();
    void unmaximize();
    bool isMaximized() const;
    void minimize();
    bool isMinimized() const;
    // Back to normal from minimised or maximised.
    void restore();
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const;
    // Whether the system may move the window (its own title bar). A frameless
    // window moves only by startDragging(), which works either way.
    void setMovable(bool movable);
    bool isMovable() const { return _movable; }
    // Starts a system move of the window, as from a press on a title bar;
    // call it on a mouse press. False when the platform can't.
    bool startDragging();

    // The close request: the handler decides; none lets the window close.
    void setCloseHandler(CloseHandler handler);
    bool hasCloseHandler() const { return bool(_closeHandler); }
    // Asks the window to close, as the system's close button does.
    void requestClose();
    // Closes the window without asking the handler.
    void closeWithoutAsking();
    // What a close event gets: true when the window may close.
    bool allowClose();

signals:
    void focused();
    void fullScreenChanged(bool fullScreen);
    void maximizedChanged(bool maximized);
    void minimizedChanged(bool minimized);
    // A close request was refused by the handler.
    void closeRefused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> _window;
    CloseHandler _closeHandler;
    bool _movable = true;
    bool _bypassHandler = false;
    bool _wasMaximizedBeforeFullScreen = false;
    Qt::WindowStates _lastStates;
};

} // namespace vantrel
