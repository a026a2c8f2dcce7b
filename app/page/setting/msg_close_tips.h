#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace vantrel {

// A notice strip for screens where a missed reminder matters: shown while
// the studio's message reminders are not on (no record yet, or switched
// off), with the link "前往设置" to the message settings. A failed read with
// no record read before says so with "重新加载" instead. It follows
// HomeController's copy of the record and is empty while they are on.
class MsgCloseTips : public QWidget
{
    Q_OBJECT
public:
    MsgCloseTips(const QString &text, std::optional<QMargins> padding = std::nullopt, bool rounded = false,
                 QWidget *parent = nullptr);

    bool isShowing() const;
    QLabel *link() const { return _link; }
    QLabel *text() const { return _text; }
    // What the link does.
    void openSettings();

private:
    class Strip;
    void _rebuild();

    QMargins _padding;
    QString _notice;
    QLabel *_text = nullptr;
    Strip *_strip = nullptr;
    QLabel *_link = nullptr;
};

} // namespace vantrel
