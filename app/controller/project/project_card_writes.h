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

    // What the dialog does when the write did not go through: it opens
    // again with the text the user typed.
    using Retype = std::function<void(const QString &typed)>;

    // The name is sent without the blanks around it; a blank name is not sent.
    // An answer that never came: the project is read again, and the name
    // counts as saved when the fresh record carries it.
    void rename(qint64 id, const QString &text, Retype retype = {});
    // Behind the loading dialog "正在复制". An answer that never came: the
    // projects of that name are read again, and a new one among them is the
    // copy (the list shows it); none, and the dialog opens again as typed.
    void copy(const Project &source, const QString &text, Retype retype = {});
    // These four, and a rename, are behind the loading dialog until their
    // answer.
    void remove(const Project &project);
    void restore(qint64 id);
    void removeForever(const Project &project);
    // `unlocked` runs when the backend lifted the lock. After a delete, a
    // restore or an unlock whose answer never came (or that the backend
    // says was done already) every list of projects reads again.
    void unlock(qint64 id, std::function<void()> unlocked);

private:
    QPointer<QWidget> _context;
};

} // namespace vantrel
