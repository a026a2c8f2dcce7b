#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>

class QLabel;

namespace vantrel {

// A notice strip for screens where a missed reminder matters: shown while
// the studio's message reminders are not on (no record yet, a failed read,
// or switched off), with the link "前往设置" to the message settings. It
// follows HomeController's copy of the record and is empty while they are on.
class MsgCloseTips : public QWidget
{
    Q_OBJECT
public:
    MsgCloseTips(const QString &text, std::optional<QMargins> padding = std::nullopt, bool rounded = false,
                 QWidget *parent = nullptr);

    bool isShowing() const;
    QLabel *link() const { return _link; }
    // What the link does.
    void openSettings();

private:
    class Strip;
    void _rebuild();

    QMargins _padding;
    Strip *_strip = nullptr;
    QLabel *_link = nullptr;
};

} // namespace vantrel
