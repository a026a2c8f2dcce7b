#pragma once

#include <QWidget>

namespace vantrel {

// The modal loading indicator: a progress ring and, when given, a message
// 15 pixels below it, on a dialog panel at most 368 x 756.
class LoadingDialog : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingDialog(const QString &message = {}, QWidget *parent = nullptr);

    QString message() const { return _message; }

private:
    QString _message;
};

} // namespace vantrel
