#pragma once

#include <QLabel>
#include <QString>

namespace vantrel {

// A one-line label that shows as much of its full text as its width takes,
// cut with an ellipsis where the mode says, and the whole text as its tool
// tip. text() is what is shown, fullText() what it holds; the cut follows
// every change of the width.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideMiddle, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return _full; }
    Qt::TextElideMode elideMode() const { return _mode; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _elide();

    QString _full;
    Qt::TextElideMode _mode;
};

} // namespace vantrel
