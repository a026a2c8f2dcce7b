#pragma once

#include "model/photog.h"
#include "model/project.h"
#include "page/project/project_card_painter.h"

#include <QWidget>

#include <optional>

namespace vantrel {

class CustomCachedNetworkImage;
class ProjectCardActions;

// One project card as a widget of its own, for grids of a few cards: drawn
// by ProjectCardPainter, acting through ProjectCardActions. A tap opens the
// project, the "more" button (while hovered) and a right click open its
// menu, the lock button lifts the screenshot lock, the avatar tells who
// created the project. Cover and avatar come through the picture cache.
class ProjectItem : public QWidget
{
    Q_OBJECT
public:
    // Width to height of a card.
    static constexpr qreal kAspectRatio = 0.755;

    ProjectItem(const Project &project, qreal width, std::optional<bool> showGroupName = std::nullopt,
                QWidget *parent = nullptr);

    const Project &project() const { return _project; }
    ProjectCardActions *actions() const { return _actions; }
    ProjectCardLook look() const { return _look; }
    ProjectCardImages images() const { return _images; }
    QString avatarToolTip() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _setHovered(bool hovered, ProjectCardPart part);
    CustomCachedNetworkImage *_loader(const QString &url, QPixmap ProjectCardImages::*slot);

    Project _project;
    std::optional<Photog> _account;
    ProjectCardActions *_actions;
    ProjectCardLook _look;
    ProjectCardImages _images;
    ProjectCardPart _pressed = ProjectCardPart::None;
};

} // namespace vantrel
