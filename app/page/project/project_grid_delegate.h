#pragma once

#include "model/photog.h"
#include "page/project/project_card_painter.h"
#include "page/project/project_grid_view.h"
#include "utils/date_format_util.h"

#include <optional>

#include <QHash>

#include <QPixmap>
#include <QRegion>
#include <QStyledItemDelegate>

namespace vantrel {


// Paints the rows of a ProjectGridView: month headers (month large, year
// small and faded on the same baseline), rows of cards with the creation
// tile, and the footer (progress ring while more may come, else its text).
// A card at rest is drawn straight onto the view the first time, without
// its time line; once the view is idle its picture is kept in the cache all
// grids share and copied from there after. The time is written over it live.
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
    // Over an opaque background, before the paint that follows: the part of
    // the row of cards `row` (at `rect`) that its kept pictures cover, each
    // copied whole, so the view need not fill it first. That paint copies
    // the pictures found here.
    QRegion planKeptCards(const QRect &rect, int row, qreal ratio) const;

    // The resting cards every grid holds together.
    static int heldCardKilobytes();
    static int heldCardCount();

private:
    void _paintHeader(QPainter *painter, const QRect &rect, const QString &key) const;
    void _paintCards(QPainter *painter, const QRect &rect, int row) const;
    void _paintFooter(QPainter *painter, const QRect &rect) const;
    // A card at rest (not under the pointer), with everything it shows but
    // its time: copied from the shared cache, or drawn and then kept there.
    void _paintResting(QPainter *painter, const QRect &cell, const Project &project, const ProjectCardImages &images,
                       const ProjectCardLook &look, qreal ratio) const;
    // Makes the pictures of the cards last drawn afresh, for the next paint.
    void _keepPending() const;

    // What a cell of a row of cards shows; false for an empty cell.
    struct CardInputs
    {
        const Project *project = nullptr;
        bool creationTile = false;
        bool hovered = false;
        ProjectCardImages images;
        ProjectCardLook look;
    };
    bool _cardAt(int row, int column, const QRect &cell, qreal ratio, CardInputs &card) const;
    static quint64 plannedKey(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    // A card drawn afresh whose picture is still to be kept.
    struct PendingCard
    {
        Project project;
        ProjectCardImages images;
        ProjectCardLook look;
        QSize size;
        qreal ratio = 1;
        QString content;
    };

    ProjectGridView *_view;
    // The times are converted in the zone as read when the grid was made.
    DateFormatUtil::LocalZone _zone;
    mutable QDateTime _now;
    mutable QHash<QString, PendingCard> _toKeep; // by cache slot
    mutable bool _keepScheduled = false;
    // The kept pictures the paint under way copies, by row and column.
    mutable QHash<quint64, QPixmap> _planned;
};

} // namespace vantrel
