/*
 * Runs one card as a widget: hidden loaders fetch the cover and avatar, the pointer state is kept
 * in a look value, and the painter gets both on a repaint. Painting and hit testing work from the
 * same rect and project, so what is drawn and what reacts stay in step. A press records the part
 * under the pointer, and the release weighs it against the part found there before a left click
 * does something. Changes of state end in update(), so the drawing follows later from the event
 * loop.
 */
#include "page/project/project_item.h"

#include "page/project/project_card_actions.h"
#include "widget/cached_image/custom_cached_network_image.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace vantrel {

// The signed-in account is read once here, so a later change of account does not reach this card.
// An unset showGroupName counts as true.
ProjectItem::ProjectItem(const Project &project, qreal width, std::optional<bool> showGroupName, QWidget *parent)
    : QWidget(parent), _project(project), _account(ProjectCardActions::signedInAccount()),
      _actions(new ProjectCardActions(this))
{
    _look.showGroupName = showGroupName.value_or(true);
    // The height follows from the width: a card 151 wide becomes 151 / 0.755 = 200 high.
    setFixedSize(int(std::round(width)), int(std::round(width / kAspectRatio)));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // The signal names a project by id, so another project's unlock is ignored. A match clears the
    // lock in the card's own copy, the one that is painted.
    connect(_actions, &ProjectCardActions::projectUnlocked, this, [this](qint64 id) {
        if (id != _project.id)
            return;
        _project.statusLocked = 0;
        update();
    });
    _loader(ProjectCardPainter::coverUrl(_project), &ProjectCardImages::cover);
    _loader(ProjectCardPainter::avatarUrl(_project, _account), &ProjectCardImages::avatar);
}

// Fills the image member that slot points to, once the picture at url is decoded. An empty url
// makes no loader and leaves that member as it was.
CustomCachedNetworkImage *ProjectItem::_loader(const QString &url, QPixmap ProjectCardImages::*slot)
{
    if (url.isEmpty())
        return nullptr;
    // The address is final already: the loader fetches it as it is and is
    // never shown; the card paints what it decoded.
    CachedImageOptions options;
    options.url = url;
    auto *loader = new CustomCachedNetworkImage(options, this);
    loader->hide();
    auto take = [this, loader, slot] {
        _images.*slot = QPixmap::fromImage(loader->image());
        update();
    };
    // A loader that is already done is read at once; the signal is awaited just for one still at
    // work.
    if (loader->isLoaded())
        take();
    else
        connect(loader, &CustomCachedNetworkImage::loaded, this, take);
    return loader;
}

QString ProjectItem::avatarToolTip() const
{
    return ProjectCardPainter::avatarToolTip(_project, _account);
}

void ProjectItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ProjectCardPainter::paint(painter, QRectF(rect()), _project, _images, _look);
}

void ProjectItem::_setHovered(bool hovered, ProjectCardPart part)
{
    // Pointer moves come in quick succession, so an unchanged state must not ask for a repaint.
    if (_look.hovered == hovered && _look.hoveredPart == part)
        return;
    _look.hovered = hovered;
    _look.hoveredPart = part;
    update();
}

bool ProjectItem::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QPointF pos = static_cast<QHoverEvent *>(event)->position();
        _setHovered(true, ProjectCardPainter::hitTest(QRectF(rect()), _project, pos));
        break;
    }
    case QEvent::HoverLeave:
        // _pressed is left alone, so a press that leaves the lock and comes back still unlocks on
        // release.
        _look.lockPressed = false;
        _setHovered(false, ProjectCardPart::None);
        break;
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        if (ProjectCardPainter::hitTest(QRectF(rect()), _project, help->pos()) == ProjectCardPart::Avatar)
            QToolTip::showText(help->globalPos(), avatarToolTip(), this);
        else
            QToolTip::hideText();
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void ProjectItem::mouseMoveEvent(QMouseEvent *event)
{
    _setHovered(true, ProjectCardPainter::hitTest(QRectF(rect()), _project, event->position()));
    QWidget::mouseMoveEvent(event);
}

void ProjectItem::mousePressEvent(QMouseEvent *event)
{
    _pressed = event->button() == Qt::LeftButton
                   ? ProjectCardPainter::hitTest(QRectF(rect()), _project, event->position())
                   : ProjectCardPart::None;
    if (_pressed == ProjectCardPart::Lock) {
        _look.lockPressed = true;
        update();
    }
    event->accept();
}

// A right click needs just a part under the release. A left click also needs the press: lock to
// lock unlocks, more to more opens the menu, and a press on either of them released elsewhere does
// nothing. A press on another part opens the project wherever on the card it is released.
void ProjectItem::mouseReleaseEvent(QMouseEvent *event)
{
    const ProjectCardPart part = ProjectCardPainter::hitTest(QRectF(rect()), _project, event->position());
    const ProjectCardPart pressed = _pressed;
    _pressed = ProjectCardPart::None;
    if (_look.lockPressed) {
        _look.lockPressed = false;
        update();
    }
    event->accept();
    if (event->button() == Qt::RightButton && part != ProjectCardPart::None) {
        _actions->showMenu(_project, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || pressed == ProjectCardPart::None)
        return;
    if (pressed == ProjectCardPart::Lock && part == ProjectCardPart::Lock) {
        _actions->unlock(_project);
    } else if (pressed == ProjectCardPart::More && part == ProjectCardPart::More) {
        const QRectF more = ProjectCardPainter::partRect(QRectF(rect()), _project, ProjectCardPart::More);
        _actions->showMenu(_project, mapToGlobal(more.bottomLeft().toPoint()));
    } else if (part != ProjectCardPart::None && pressed != ProjectCardPart::Lock && pressed != ProjectCardPart::More) {
        _actions->open(_project);
    }
}

} // namespace vantrel
