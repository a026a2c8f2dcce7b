#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

#include "page/combo/showcase_editor_views.h"

class QLabel;
class QPushButton;

namespace vantrel {

class ComboDetailController;
class ShowcasePhotoSource;

// The narrow column that looks like the package's page in the mini
// program: the cover 290 wide in the proportions its address gives (or the
// "点击修改封面" panel for the default cover), then the detail images, two
// to a row, or (window width - 690) / 140 to a row widened.
class ComboPhoneView : public ShowcasePhoneView
{
    Q_OBJECT
public:
    explicit ComboPhoneView(qint64 comboId, QWidget *parent = nullptr);
    ~ComboPhoneView() override;

    ComboDetailController *controller() const;
    void chooseCover();
    // The photo viewer on the photo at `index`.
    void openViewer(int index) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _openUploadDialog(const QStringList &files) override;
    void _syncCover() override;

    qint64 _comboId;
    QLabel *_cover = nullptr;
    QWidget *_coverPanel = nullptr;
};

// The detail images' grid: the add cell, then the tiles; a drag starts at
// once and reports the old and the new cell.
class ComboPhotoGrid : public QListView
{
    Q_OBJECT
public:
    explicit ComboPhotoGrid(QWidget *parent = nullptr);

    // The photos shown: `owner` is the controller that holds them (the
    // grid forgets them when it goes); call reload() when they change.
    void setSource(QObject *owner, const ShowcasePhotoSource *source);
    void reload();
    void setColumns(int columns);
    // The add cell's figure and text.
    void setAddTile(const QString &glyph, const QString &text);
    QString addGlyph() const { return _addGlyph; }
    QString addText() const { return _addText; }
    int columns() const { return _columns; }
    // Rows for the height the column needs (the column scrolls, not the grid).
    void fitHeight();
    int hoveredRow() const { return _hover; }
    int dragRow() const { return _dragRow; }
    int dropRow() const { return _dropRow; }
    const ShowcasePhotoSource *source() const { return _owner ? _source : nullptr; }

signals:
    void addClicked(const QPoint &globalPos);
    void photoClicked(int index, Qt::KeyboardModifiers modifiers);
    void menuRequested(int index, const QPoint &globalPos);
    void moved(int from, int to);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _layout();
    int _rowAt(const QPoint &pos) const;

    QPointer<QObject> _owner;
    const ShowcasePhotoSource *_source = nullptr;
    QString _addGlyph;
    QString _addText;
    QAbstractListModel *_model;
    int _columns = 2;
    int _hover = -1;
    int _pressRow = -1;
    QPoint _pressPos;
    bool _dragging = false;
    int _dragRow = -1;
    int _dropRow = -1;
};

} // namespace vantrel
