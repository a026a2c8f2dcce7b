#pragma once

#include "model/combo.h"
#include "model/portfolio.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

class QPainterPath;

namespace vantrel {

class ProjectCoverCache;

// What a card of the package or portfolio grid shows.
struct ShowcaseCard
{
    qint64 id = 0;
    QString title;
    QString cover; // the first address
    QString band;  // across the cover's corner: "已下架", "未公开" or none
    qint64 photoCount = 0;
    // The line under the title: the price in the accent colour, or the
    // view count in small half-white text.
    QString facts;
    bool factsAreViews = false;
    qint64 createTime = 0;
    // A delete of the record is running: the cover says so.
    bool busy = false;

    static ShowcaseCard of(const Combo &combo);
    static ShowcaseCard of(const Portfolio &portfolio);
};

// The grid's rows: row 0 is the create tile ("创建套系" or "创建作品"), row
// i the card at index i - 1.
class ShowcaseCardModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCreateText(const QString &text) { _createText = text; }
    const QString &createText() const { return _createText; }
    template <class T> void setRecords(const QList<T> &records, const std::function<bool(qint64 id)> &busy = {})
    {
        QList<ShowcaseCard> cards;
        cards.reserve(records.size());
        for (const T &record : records) {
            cards.append(ShowcaseCard::of(record));
            cards.back().busy = busy && busy(record.id);
        }
        setCards(std::move(cards));
    }
    void setCards(QList<ShowcaseCard> cards);
    const ShowcaseCard *cardAt(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ShowcaseCard> _cards;
    QString _createText = QStringLiteral("创建套系");
};

// Paints one cell: the create tile, or a card with the cover (three
// quarters of the height), the band, the photo pill, the title, the facts
// line and the creation date.
class ShowcaseCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ShowcaseCardDelegate(ProjectCoverCache *covers, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The card's price line: "价格面议", nothing below one cent, else "￥" and the yuan.
    static QString priceText(const Combo &combo);
    // The card's "more" button inside a cell's rectangle.
    static QRect moreRect(const QRect &cell);

    int hoveredRow = -1;
    int dragRow = -1;
    int dropRow = -1;
    QSize cellSize;

private:
    // The "+" tile, a card's cover with its band, busy veil and photo
    // count, its title, facts and date, and the "⋯" of a hovered card.
    void _paintCreateTile(QPainter *painter, const QRect &cell, const QString &createText) const;
    void _paintCover(QPainter *painter, const QRect &cover, const QPainterPath &coverPath, const ShowcaseCard &card) const;
    void _paintTexts(QPainter *painter, const QRect &cell, const QRect &cover, const ShowcaseCard &card) const;
    void _paintMore(QPainter *painter, const QRect &cell) const;
    ProjectCoverCache *_covers;
};

// The reorderable grid: the cell size follows the view's width and the
// column count; a drag starts as soon as the pointer moves with the button
// held (the create tile stays put), and a drop reports the old and the new
// list index (cell index minus 1).
class ShowcaseGridView : public QListView
{
    Q_OBJECT
public:
    explicit ShowcaseGridView(QWidget *parent = nullptr);

    ShowcaseCardModel *listModel() const { return _model; }
    void setColumns(int columns);
    int columns() const { return _columns; }
    // The cell under a viewport point, -1 for none.
    int rowAt(const QPoint &pos) const;

signals:
    void createRequested();
    // `index` into the list (cell index minus 1).
    void cardClicked(int index);
    void menuRequested(int index, const QPoint &globalPos);
    void moved(int from, int to);
    void reachedEnd();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void _layoutCells();

    ShowcaseCardModel *_model;
    ShowcaseCardDelegate *_delegate;
    int _columns = 3;
    int _pressRow = -1;
    QPoint _pressPos;
    bool _dragging = false;
};

} // namespace vantrel
