#pragma once

#include <QPushButton>

namespace vantrel {

// A flat button that shows a title in one line: as much of it as its width
// holds, ending in "…" when cut, with the whole title in the tooltip then.
// It asks for the room of the whole title and takes less when its row has
// no more, so the controls beside it keep their places.
class ElidedTitleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ElidedTitleButton(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return _title; }
    // The hint shown on the tooltip (with the whole title when cut).
    void setHint(const QString &hint);
    bool isElided() const { return _elided; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _fit();
    int _padding() const;

    QString _title;
    QString _hint;
    bool _elided = false;
};

} // namespace vantrel
