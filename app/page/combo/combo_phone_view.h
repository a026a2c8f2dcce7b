#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
template <typename T> class QSet;

namespace vantrel {

class ComboDetailController;
class ComboPhotoGrid;
class ShowcasePhotoSource;
struct MenuFlyoutItem;

// The narrow column that looks like the package's page in the mini
// program: the cover 290 wide in the proportions its address gives (or the
// "点击修改封面" panel for the default cover), then the detail images, two
// to a row, or (window width - 690) / 140 to a row widened.
class ComboPhoneView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int narrowWidth = 350;
    static constexpr int coverWidth = 290;
    static constexpr int doubleClickMs = 300;

    explicit ComboPhoneView(qint64 comboId, QWidget *parent = nullptr);
    ~ComboPhoneView() override;

    void setExpanded(bool expanded);
    ComboDetailController *controller() const;
    ComboPhotoGrid *grid() const { return _grid; }
    // The grid's column count for this window width.
    static int columnsFor(bool expanded, int windowWidth);

    // A click on the photo at `index` with the keys held; `nowMs` is the
    // click's time (the same photo again within 300 ms is a double click).
    // True when it opened the viewer.
    bool clickPhoto(int index, Qt::KeyboardModifiers modifiers, qint64 nowMs);
    // The files a drop brings: a folder's own images (not its subfolders'),
    // and the image files themselves, in the order dropped.
    static QStringList droppedImages(const QStringList &paths);
    // Leaves out files named like a photo the package has, tells how many
    // went, and opens the upload dialog for the rest.
    void showUploadingDialog(const QStringList &files);
    void chooseCover();
    void openAddMenu(const QPoint &globalPos);
    // The photo viewer on the photo at `index`.
    void openViewer(int index);

    // Shared with the portfolio's preview: the files not named like a held
    // photo ("已为你过滤掉N张重复照片" when some went), the add menu
    // ("选择文件夹", "选择照片") and a menu at a screen point.
    static QStringList withoutDuplicates(QWidget *view, const QStringList &files, const QSet<QString> &names);
    static void openAddMenu(QWidget *view, const QPoint &globalPos, const QString &filterName,
                            std::function<void(const QStringList &files)> chosen);
    static void openMenuAt(QWidget *view, const QPoint &globalPos, const QList<MenuFlyoutItem> &items);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _sync();
    void _syncCover();
    void _openMenu(int index, const QPoint &globalPos);

    qint64 _comboId;
    bool _expanded = false;
    QLabel *_coverToggle = nullptr;
    QWidget *_coverBox = nullptr;
    QLabel *_cover = nullptr;
    QWidget *_coverPanel = nullptr;
    QLabel *_count = nullptr;
    ComboPhotoGrid *_grid = nullptr;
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
