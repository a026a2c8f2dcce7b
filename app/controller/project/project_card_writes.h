#pragma once

#include "model/project.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace vantrel {

// The writes a project card starts: rename, copy, delete, restore, delete
// for good and lift the screenshot lock (pinning to the top of a group is
// the open group page's controller's, after `mayManage`). Each
// needs "manageProject" and tests it itself (telling the user on the context
// when it is missing, and sending nothing); each announces what changed on
// the event bus so that the lists reload. The card's page asks the user
// first; it may ask `mayManage()` before it opens its dialog.
class ProjectCardWrites : public QObject
{
    Q_OBJECT
public:
    explicit ProjectCardWrites(QWidget *context, QObject *parent = nullptr);

    // "manageProject"; without it "抱歉：" and the sentence on the context.
    bool mayManage() const;

    // The name is sent without the blanks around it; a blank name is not sent.
    void rename(qint64 id, const QString &text);
    // Behind the loading dialog "正在复制".
    void copy(qint64 id, const QString &text);
    void remove(const Project &project);
    void restore(qint64 id);
    void removeForever(const Project &project);
    // `unlocked` runs when the backend lifted the lock.
    void unlock(qint64 id, std::function<void()> unlocked);

private:
    QPointer<QWidget> _context;
};

} // namespace vantrel
