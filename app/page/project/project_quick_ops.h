#pragma once

#include "widget/dialog_handle.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace vantrel {

class Project;
class ProjectDetailController;

// The choice of star ratings (5 down to 0, "未标星") for the quick
// operations. The ratings are kept in the order they were ticked; a second
// tick takes one out. "确定" closes with the list (maybe empty), "取消" and
// Esc with nothing.
class StarsSelectDialog : public QWidget
{
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<QList<int>> stars)>;

    explicit StarsSelectDialog(const QString &title, QWidget *parent = nullptr);

    static DialogHandle open(QWidget *context, const QString &title, Done done);

    void toggle(int star);
    const QList<int> &chosen() const { return _chosen; }
    QCheckBox *box(int star) const;
    QAbstractButton *confirmButton() const { return _confirm; }
    QAbstractButton *cancelButton() const { return _cancel; }

signals:
    void decided(bool confirmed);

private:
    QList<int> _chosen;
    QList<QCheckBox *> _boxes; // by rating
    QAbstractButton *_confirm = nullptr;
    QAbstractButton *_cancel = nullptr;
};

// The body of the reset confirmation: "是否保留选片记录：" with the three
// choices 保留 (keep), 保留并锁定 (keep and lock) and 不保留 (neither), and
// the note on the free count when the customer picked beyond it.
class ResetStatusBody : public QWidget
{
    Q_OBJECT
public:
    using Changed = std::function<void(bool holdOn, bool lock)>;

    ResetStatusBody(const Project &project, Changed changed, QWidget *parent = nullptr);

    // 0 保留, 1 保留并锁定, 2 不保留.
    void choose(int choice);
    bool holdOn() const { return _holdOn; }
    bool lock() const { return _lock; }
    QAbstractButton *choiceButton(int choice) const { return _choices.value(choice); }
    // The note, or nullptr when the picks stay within the free count.
    QWidget *note() const { return _note; }
    static bool needsNote(const Project &project);

private:
    Changed _changed;
    QList<QAbstractButton *> _choices;
    QWidget *_note = nullptr;
    bool _holdOn = true;
    bool _lock = false;
};

// The drawer's "快捷操作" section ("快捷推荐", "快捷删片", "全部勾选") and
// the "重新选片" flow. Each asks and confirms on the drawer's page, then
// hands the choice to the detail controller. "全部勾选" runs `checkAll`
// after its confirmation.
class ProjectQuickOps : public QWidget
{
    Q_OBJECT
public:
    ProjectQuickOps(ProjectDetailController *controller, std::function<void()> checkAll, QWidget *parent = nullptr);

    QAbstractButton *recommendButton() const { return _recommend; }
    QAbstractButton *removeButton() const { return _remove; }
    QAbstractButton *checkAllButton() const { return _checkAll; }

    // The flows, also for the drawer's own buttons. `page` is where the
    // dialogs and page-local bars show.
    static void quickRecommend(ProjectDetailController *controller, QWidget *page);
    static void quickRemove(ProjectDetailController *controller, QWidget *page);
    static void askCheckAll(ProjectDetailController *controller, QWidget *page, std::function<void()> checkAll);
    static void resetStatus(ProjectDetailController *controller, QWidget *page);
    // "星级：0星，3星，5星；该操作不可撤销" for the ascending ratings.
    static QString removeConfirmText(const QList<int> &sorted);

private:
    QPointer<ProjectDetailController> _controller;
    QAbstractButton *_recommend;
    QAbstractButton *_remove;
    QAbstractButton *_checkAll;
};

} // namespace vantrel
