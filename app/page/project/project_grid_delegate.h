#pragma once

#include "model/photog.h"
#include "page/project/project_grid_view.h"
#include "utils/date_format_util.h"

#include <optional>

#include <QPixmap>
#include <QStyledItemDelegate>

namespace vantrel {

struct ProjectCardImages;
struct ProjectCardLook;

// Paints the rows of a ProjectGridView: month headers (month large, year
// small and faded on the same baseline), rows of cards with the creation
// tile, and the footer (progress ring while more may come, else its text).
// Cards at rest are painted once, without their time line, and drawn from
// the cache all grids share after; the time is written over them live.
class ProjectGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ProjectGridDelegate(ProjectGridView *view);
    ~ProjectGridDelegate() override;

    static constexpr int headerHeight = 80;

    // What a point inside a card's cell hits.
    static ProjectGridView::Hit::Part hitCard(const QRect &cell, const Project &project, const QPoint &pos);
    // The text of the tooltip over the point of a card; empty: none.
    static QString tooltipAt(const QRect &cell, const Project &project, const QPoint &pos,
                             const std::optional<Photog> &account);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Reads the clock for the paint that follows: its cards' times are
    // written against that one reading.
    void beginPaint();

    // The resting cards every grid holds together.
    static int heldCardKilobytes();
    static int heldCardCount();

private:
    void _paintHeader(QPainter *painter, const QRect &rect, const QString &key) const;
    void _paintCards(QPainter *painter, const QRect &rect, int row) const;
    void _paintFooter(QPainter *painter, const QRect &rect) const;
    // A card at rest (not under the pointer) as painted once, kept in the
    // shared cache by project and look, with everything it shows but its time.
    QPixmap _restingCard(const Project &project, const ProjectCardImages &images, const ProjectCardLook &look,
                         QSize size, qreal ratio) const;

    ProjectGridView *_view;
    // The times are converted in the zone as read when the grid was made.
    DateFormatUtil::LocalZone _zone;
    mutable QDateTime _now;
};

} // namespace vantrel
