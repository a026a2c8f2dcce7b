#pragma once

#include "model/photo_draft_folder.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace vantrel {

class WaitSelectController;
struct DialogHandle;

// One folder pill of the drafts tab: title and count, marked in the accent
// colour while it is the folder on view; a click shows it, a drag moves it.
class CatItem : public QWidget
{
    Q_OBJECT
public:
    // `position` in the bar: "全部" 0, the add pill the number of folders.
    CatItem(const QString &title, std::optional<qint64> count, bool current, int position, QWidget *parent = nullptr);

    int position() const { return _position; }
    QSize sizeHint() const override;

    // The drag's data type: the pill's position.
    static QString mimeType();

signals:
    void clicked();
    void menuRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString _title;
    QString _count;
    bool _current;
    int _position;
    bool _hovered = false;
    QPoint _pressAt;
    bool _pressed = false;
};

// The folder bar of the drafts tab: "全部", the project's folders and
// "+ 添加分类" in a wrapping row; pills are reordered by dragging, folders
// renamed and deleted from their menu.
class DraftFolderBar : public QWidget
{
    Q_OBJECT
public:
    explicit DraftFolderBar(WaitSelectController *controller, QWidget *parent = nullptr);

    void rebuild();
    // The pill at a bar position, or nullptr.
    CatItem *pillAt(int position) const;
    // The folder menu's flows.
    void rename(const PhotoDraftFolder &folder);
    void askRemove(const PhotoDraftFolder &folder, bool withPhotos);
    void openMenu(int position);
    void askNew();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPointer<WaitSelectController> _controller;
};

// The folder name dialog: "新建分类" without a name, "编辑分类" with one;
// answers the text as entered when it is not blank.
class NewCatDialog : public QWidget
{
    Q_OBJECT
public:
    static DialogHandle open(QWidget *context, const std::optional<QString> &title,
                             std::function<void(const QString &name)> done);

    explicit NewCatDialog(const std::optional<QString> &title, QWidget *parent = nullptr);
    QLineEdit *box() const { return _box; }
    void confirm();

private:
    QLineEdit *_box;
};

} // namespace vantrel
