#pragma once

#include <QWidget>

class QLabel;

namespace vantrel {

// The first screen while the application starts: the product name and a
// line of progress text on the page background.
class StartPage : public QWidget
{
    Q_OBJECT
public:
    explicit StartPage(QWidget *parent = nullptr);

    void setProgressText(const QString &text);
    QString progressText() const;

private:
    QLabel *_progress = nullptr;
};

} // namespace vantrel
