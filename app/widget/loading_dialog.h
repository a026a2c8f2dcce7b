#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QPushButton;

namespace vantrel {

// The loading sign over a barrier, with an optional message. Given a way to
// stop, it offers "停止等待" once it has waited a few seconds
// (stopOfferMs), so a call that does not answer never holds the window.
class LoadingDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStopOfferMs = 5000;
    // How long a dialog waits before it offers to stop (tests shorten it).
    static int stopOfferMs();
    static void setStopOfferMs(int ms);

    explicit LoadingDialog(const QString &message = {}, QWidget *parent = nullptr);

    QString message() const { return _message; }

    // `stop` runs when the user presses "停止等待" (the dialog closes itself
    // through it).
    void offerStop(std::function<void()> stop);
    // The "停止等待" button (hidden until offered).
    QPushButton *stopButton() const { return _stopButton; }

private:
    QString _message;
    QPushButton *_stopButton = nullptr;
    std::function<void()> _stop;
    QTimer _offerTimer;
};

} // namespace vantrel
