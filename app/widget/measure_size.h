#pragma once

#include <QSize>
#include <QWidget>

#include <functional>

namespace vantrel {

// Wraps a view and, after each layout pass in which its size changed, tells
// the owner the new size (a zero size when there is no content). An owner
// that rebuilds on the report therefore does not loop.
class MeasureSize : public QWidget
{
    Q_OBJECT
public:
    using OnChange = std::function<void(const QSize &)>;

    MeasureSize(QWidget *content, OnChange onChange, QWidget *parent = nullptr);

    QWidget *content() const { return _content; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _schedule();
    void _report();

    QWidget *_content;
    OnChange _onChange;
    bool _pending = false;
    bool _reported = false;
    QSize _last;
};

} // namespace vantrel
