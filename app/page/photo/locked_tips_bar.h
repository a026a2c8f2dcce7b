#pragma once

#include <QPointer>
#include <QWidget>

namespace vantrel {

class ProjectDetailController;

// The strip over a photo tab (drafts, picks, finals) and the settings pane
// while the project is locked after the customer's screenshots: the lock,
// the notice, "查看设置" (the security settings) and "立即解锁".
class LockedTipsBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit LockedTipsBar(ProjectDetailController *detail, QWidget *parent = nullptr);

    // Whether a bar belongs over the project's tabs now.
    static bool isLocked(const ProjectDetailController *detail);

    // "查看设置": the first settings position, the section "安全设置" (2 in
    // a fast project, else 3).
    void showSettings();
    // "立即解锁": asks, then unlocks through ProjectUnlock.
    void askUnlock();
    void unlock();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<ProjectDetailController> _detail;
};

} // namespace vantrel
