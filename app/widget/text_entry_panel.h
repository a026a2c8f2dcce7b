#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace vantrel {

// The body of the small dialogs that ask for one text: a box over the
// buttons "取消" and "确定" (the primary one). The owner decides what the
// buttons do.
class TextEntryPanel : public QWidget
{
    Q_OBJECT
public:
    TextEntryPanel(const QString &placeholder, int maxLength, QWidget *parent = nullptr);

    QLineEdit *box() const { return _box; }

    // A button of the dialogs' action rows.
    static QPushButton *actionButton(const QString &text, bool primary);
    // The look of the dialogs' text boxes: a raised ground, the accent edge
    // while focused.
    static QString boxStyle();

signals:
    void cancelPressed();
    void confirmPressed();

private:
    QLineEdit *_box;
};

} // namespace vantrel
