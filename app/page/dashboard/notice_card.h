#pragma once

#include "model/notice.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace vantrel {

class PressableCard;

// The latest notice of the service: its title and its text, collapsed to
// four lines with "展开" / "收起". A click opens the notice's web address
// (http and https only); the round button closes the notice for good.
class NoticeCard : public QWidget
{
    Q_OBJECT
public:
    NoticeCard(const Notice &notice, std::function<void()> onClose, QWidget *parent = nullptr);

    static constexpr int kCollapsedLines = 4;

    // Whether a click opens something: the address is http or https.
    static bool opensUrl(const Notice &notice);
    bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);
    QWidget *closeButton() const { return _close; }
    PressableCard *card() const { return _card; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _updateContent();

    Notice _notice;
    PressableCard *_card;
    QLabel *_title;
    QLabel *_content;
    QLabel *_toggle;
    QWidget *_close;
    bool _expanded = false;
};

} // namespace vantrel
