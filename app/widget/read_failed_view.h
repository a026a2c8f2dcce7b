#pragma once

#include "service/call_status.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace vantrel {

// What a list, card or figure shows in place of its content when the read
// that fills it failed, so that a failure never looks like "nothing there":
// "加载失败" (or the pane's own line), the backend's reason below it and a
// "重新加载" button that runs the retry given. `compact` lays the three out
// in one line for a small card.
//
// The rule every pane follows: a read that fails shows the error bar
// (`showErrorBar`) on the page the user sees; content already shown stays
// (the pane keeps its cards and only the bar tells), and a pane with
// nothing to show from an earlier read shows this view.
class ReadFailedView : public QWidget
{
    Q_OBJECT
public:
    explicit ReadFailedView(std::function<void()> retry, QWidget *parent = nullptr, bool compact = false);

    void setText(const QString &text);
    QString text() const;
    // The reason under the line: the failed call's message.
    void setStatus(const CallStatus &status);
    QString reason() const;

    // The error bar of a failed read: "失败：" with the call's message, on
    // the page the user sees.
    static void showErrorBar(const CallStatus &status);
    // A read that failed: the error bar, this view's reason, and this view
    // shown only when nothing read before is on show.
    void tell(const CallStatus &status, bool nothingShown);

private:
    QLabel *_text;
    QLabel *_reason;
};

} // namespace vantrel
