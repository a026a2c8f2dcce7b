#pragma once

#include "widget/dialog_handle.h"

#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;

namespace vantrel {

class PickerWheel;

// The pop-up of the pickers: wheel columns side by side with dividers over a
// highlight band for the middle row, and below them the accept and cancel
// row. 400 high. It opens over its field; a click beside it closes it.
class PickerPopupFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 400;
    static constexpr int kActionsHeight = 40;

    explicit PickerPopupFrame(QWidget *parent = nullptr);

    void addColumn(PickerWheel *wheel);
    // A column that column(key) finds again (a date picker's field).
    void addColumn(PickerWheel *wheel, int key);
    PickerWheel *column(int key) const;
    QList<PickerWheel *> columns() const { return _columns; }
    QPushButton *acceptButton() const { return _accept; }
    QPushButton *cancelButton() const { return _cancel; }

    // Opens the frame over the field (the frame is taken over); onClosed
    // runs when it has closed, however that happened.
    static DialogHandle openOver(QWidget *field, PickerPopupFrame *frame, std::function<void()> onClosed);
    // Opens the frame over the field and keeps it in popup, a member of
    // owner. Accepting runs accept, then closes the frame from a copy of the
    // handle, as accept may drop the owner; cancelling closes it.
    static void openPick(DialogHandle &popup, QWidget *field, PickerPopupFrame *frame, QObject *owner,
                         std::function<void()> accept);

signals:
    void accepted();
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *_row;
    QList<PickerWheel *> _columns;
    QPushButton *_accept;
    QPushButton *_cancel;
};

} // namespace vantrel
