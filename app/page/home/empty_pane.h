#pragma once

#include <QWidget>

namespace vantrel {

// The pane of a feature that is not in this build yet: its title alone.
class EmptyPane : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyPane(const QString &title, QWidget *parent = nullptr);

    QString title() const { return _title; }

private:
    QString _title;
};

} // namespace vantrel
