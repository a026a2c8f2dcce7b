#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;
class QMimeData;

namespace vantrel {

// Makes a widget a drop target for files dragged from the desktop: it
// accepts drags that carry local files or folders and answers their paths.
// Lives as long as the widget (it is the widget's child).
class FileDropTarget : public QObject
{
    Q_OBJECT
public:
    explicit FileDropTarget(QWidget *target);
    ~FileDropTarget() override;

    QWidget *target() const { return _target; }

    // The local paths a drag carries (existing files and folders only).
    static QStringList localPaths(const QMimeData *mime);

signals:
    void dragEntered();
    void dragExited();
    void dropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> _target;
    bool _inside = false;
};

} // namespace vantrel
